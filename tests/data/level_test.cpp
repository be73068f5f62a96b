// Our level is fair to a person at the keyboard: run through the player's own update, every place he can
// stand is reachable from the start, and every jump on the way forgives a late or early press of Up by at
// least a frame either side (three consecutive frames land on the same ledge).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <queue>
#include <set>
#include <string>
#include <vector>

#include "game/player.h"
#include "game/state.h"

namespace {

using namespace game;

// Where he can stand: a floor under a foot, or a pair of elevator tops under both.
bool standing(int16_t vx, int16_t vy) { return !CANFALL(vx, vy) || CANCHK == 0x0A0A; }

constexpr int16_t LEFTMOST = 16, RIGHTMOST = 1568;
constexpr int NO_LEDGE = -1;

// A ledge: a run of pixels on one row where he stands; walking covers all of it a pixel at a time.
struct Ledge {
    int16_t vy, from, to;
};

// A held set of keypad keys for one frame.
using Keys = std::initializer_list<int>;

class FairLevel {
public:
    explicit FairLevel() {
        for (int16_t vy = 0; vy <= 16 * (map_rows - 1); vy += 16) {
            int16_t start = -1;
            for (int16_t vx = LEFTMOST; vx <= RIGHTMOST + 1; ++vx) {
                const bool s = vx <= RIGHTMOST && standing(vx, vy);
                if (s && start < 0) start = vx;
                if (!s && start >= 0) {
                    ledges.push_back({vy, start, static_cast<int16_t>(vx - 1)});
                    start = -1;
                }
            }
        }
    }

    std::vector<Ledge> ledges;

    int ledge_at(int16_t vx, int16_t vy) const {
        for (std::size_t i = 0; i < ledges.size(); ++i)
            if (ledges[i].vy == vy && vx >= ledges[i].from && vx <= ledges[i].to) return static_cast<int>(i);
        return NO_LEDGE;
    }

    // Standing still at (vx, vy), facing `drx`.
    static void rest_at(int16_t vx, int16_t vy, int16_t drx) {
        PLAYER = DATA1{};
        PLAYER.LVLS = {16, 10, 22};  // a full shot energy: no random refill is drawn
        PLAYER.VX = vx;
        PLAYER.VY = vy;
        PLAYER.DRX = drx;
        PLAYER.GUYS = 3;
        UP = 0;
        OVX = vx;
    }

    static void frame(Keys keys) {
        IP.fill(false);
        for (int d : keys) IP[d] = true;
        FIREW = false;
        update_player();
    }

    bool at_rest() const {
        const DATA1& P = PLAYER;
        return P.VDX == 0 && P.VDY == 0 && UP == 0 && (P.VY & 15) == 0 && standing(P.VX, P.VY);
    }

    // Lets go of everything but a brake against a slide, until he stands still; the ledge he stands on.
    int settle() {
        for (int n = 0; n < 400; ++n) {
            if (at_rest()) return ledge_at(PLAYER.VX, PLAYER.VY);
            if (PLAYER.VY > 16 * map_rows) return NO_LEDGE;
            const bool grounded = PLAYER.VDY == 0 && !CANFALL(PLAYER.VX, PLAYER.VY);
            if (grounded && PLAYER.VDX > 0) frame({4});
            else if (grounded && PLAYER.VDX < 0) frame({6});
            else frame({});
        }
        return NO_LEDGE;
    }

    struct Moves {
        std::set<int> fair;    // walking, dropping, riding, and jumps that forgive the timing of Up
        std::set<int> exact;   // jumps that land only on one or two frames of Up
    };

    // Every move from every pixel of a ledge.
    Moves moves_from(int from) {
        Moves m;
        const Ledge L = ledges[static_cast<std::size_t>(from)];
        for (int16_t vx = L.from; vx <= L.to; ++vx) {
            for (int dir : {4, 6}) {
                const int16_t drx = dir == 4 ? 1 : -1;
                const int other = dir == 4 ? 6 : 4;
                // a step off the end of the ledge
                rest_at(vx, L.vy, drx);
                frame({dir});
                m.fair.insert(settle());
                // a run over the end
                rest_at(vx, L.vy, drx);
                for (int n = 0; n < 60 && !CANFALL(PLAYER.VX, PLAYER.VY); ++n) frame({dir});
                for (int n = 0; n < 60 && PLAYER.VDY != 0; ++n) frame({dir});
                m.fair.insert(settle());
                // running jumps with Up on frame j, then holding on, letting go or turning back in the air
                for (int air = 0; air < 3; ++air) {
                    std::vector<int> landed;
                    for (int j = 1; j <= 16; ++j) {
                        rest_at(vx, L.vy, drx);
                        for (int n = 1; n < j; ++n) frame({dir});
                        const int16_t before = PLAYER.VY;
                        frame({dir, dir == 4 ? 7 : 9});
                        if (PLAYER.VY >= before) {
                            landed.push_back(NO_LEDGE);  // no jump: walked off first, or no run-up
                            continue;
                        }
                        for (int n = 0; n < 80 && PLAYER.VDY != 0; ++n) {
                            if (air == 0) frame({dir});
                            else if (air == 1) frame({});
                            else frame({other});
                        }
                        landed.push_back(settle());
                    }
                    for (std::size_t j = 0; j < landed.size(); ++j) {
                        if (landed[j] == NO_LEDGE || landed[j] == from) continue;
                        const bool forgiving = j + 2 < landed.size() && landed[j + 1] == landed[j] &&
                                               landed[j + 2] == landed[j];
                        (forgiving ? m.fair : m.exact).insert(landed[j]);
                    }
                }
            }
            // up an elevator and down one
            rest_at(vx, L.vy, 1);
            for (int n = 0; n < 60; ++n) frame({8});
            m.fair.insert(settle());
            rest_at(vx, L.vy, 1);
            frame({2});
            m.fair.insert(settle());
        }
        m.fair.erase(NO_LEDGE);
        m.fair.erase(from);
        for (int f : m.fair) m.exact.erase(f);
        return m;
    }

    // The ledge a fresh game puts him on.
    int start() {
        PLAYER = DATA1{};
        PLAYER.LVLS = {16, 10, 22};
        PLAYER.VX = 44;
        PLAYER.VY = 55;
        PLAYER.FLIP = 7;
        PLAYER.SAFE = 100;
        UP = 0;
        OVX = PLAYER.VX;
        return settle();
    }

    std::string name(int i) const {
        const Ledge& L = ledges[static_cast<std::size_t>(i)];
        char text[80];
        std::snprintf(text, sizeof text, "floor row %d, x %d-%d (columns %d-%d)", L.vy / 16 + 1, L.from, L.to,
                      L.from / 16, (L.to + 9) / 16);
        return text;
    }
};

// Two ledges of one row with a gap between them that one jump can clear (a running jump carries him about 90
// pixels; wider gaps are not meant to be jumped).
bool same_floor_gap(const Ledge& a, const Ledge& b) {
    return a.vy == b.vy && std::max(b.from - a.to, a.from - b.to) <= 100;
}

TEST(OurLevel, EveryLedgeIsReachableWithForgivingJumps) {
    ASSERT_NO_THROW(LOADGMP(std::string(ZM_DATA_DIR) + "/zmarlo.gmp"));
    FairLevel level;
    const std::size_t n = level.ledges.size();
    ASSERT_GT(n, 0u);
    const int start = level.start();
    ASSERT_NE(start, NO_LEDGE) << "the player does not come to rest after the start";

    std::vector<FairLevel::Moves> moves(n);
    for (std::size_t i = 0; i < n; ++i) moves[i] = level.moves_from(static_cast<int>(i));

    // Where he gets from a ledge by fair moves.
    auto closure = [&](int from) {
        std::vector<bool> seen(n, false);
        std::queue<int> todo;
        seen[static_cast<std::size_t>(from)] = true;
        todo.push(from);
        while (!todo.empty()) {
            const auto& m = moves[static_cast<std::size_t>(todo.front())];
            todo.pop();
            for (int to : m.fair)
                if (!seen[static_cast<std::size_t>(to)]) {
                    seen[static_cast<std::size_t>(to)] = true;
                    todo.push(to);
                }
        }
        return seen;
    };

    std::string findings;
    const auto from_start = closure(start);
    int reached = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (from_start[i]) ++reached;
        else findings += "  unreachable from the start: " + level.name(static_cast<int>(i)) + "\n";
    }
    // The routes along a floor: wherever a jump crosses a gap between two ledges of one row at all, one
    // that forgives the timing crosses it too.
    int needed = 0;
    for (std::size_t i = 0; i < n; ++i)
        for (int to : moves[i].exact)
            if (same_floor_gap(level.ledges[i], level.ledges[static_cast<std::size_t>(to)])) {
                ++needed;
                findings += "  the jump from " + level.name(static_cast<int>(i)) + " to " + level.name(to) +
                            " lands only when Up comes on one or two exact frames\n";
            }
    std::printf("level check: %zu ledges, %d reachable from the start; %d jumps along a floor need an exact frame\n%s",
                n, reached, needed, findings.c_str());
    EXPECT_EQ(reached, static_cast<int>(n));
    EXPECT_EQ(needed, 0);
}

}  // namespace
