#include "level_check.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <queue>
#include <set>

#include "game/player.h"
#include "game/state.h"

namespace level_check {

namespace {

using namespace game;

// Where he can stand: a floor under a foot, or a pair of elevator tops under both.
bool standing(int16_t vx, int16_t vy) { return !CANFALL(vx, vy) || CANCHK == 0x0A0A; }

constexpr int16_t LEFTMOST = 16, RIGHTMOST = 1568;

// A held set of keypad keys for one frame.
using Keys = std::initializer_list<int>;

struct Moves {
    std::set<int> fair;   // walking, dropping, riding, and jumps that forgive the timing of Up
    std::set<int> exact;  // jumps that land only on one or two frames of Up
};

class Level {
public:
    Level() {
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

    static bool at_rest() {
        const DATA1& P = PLAYER;
        return P.VDX == 0 && P.VDY == 0 && UP == 0 && (P.VY & 15) == 0 && standing(P.VX, P.VY);
    }

    // Lets go of everything but a brake against a slide, until he stands still; the ledge he stands on.
    int settle() const {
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

    // Every move from every pixel of a ledge.
    Moves moves_from(int from) const {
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
    int start() const {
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
};

// Two ledges of one row with a gap between them that one jump can clear (a running jump carries him about 90
// pixels; wider gaps are not meant to be jumped).
bool same_floor_gap(const Ledge& a, const Ledge& b) {
    return a.vy == b.vy && std::max(b.from - a.to, a.from - b.to) <= 100;
}

}  // namespace

int Findings::unreachable() const {
    return static_cast<int>(std::count(reachable.begin(), reachable.end(), false));
}

std::string Findings::name(int i) const {
    const Ledge& L = ledges[static_cast<std::size_t>(i)];
    char text[80];
    std::snprintf(text, sizeof text, "floor row %d, x %d-%d (columns %d-%d)", L.vy / 16 + 1, L.from, L.to,
                  L.from / 16, (L.to + 9) / 16);
    return text;
}

Findings check() {
    Level level;
    Findings f;
    f.ledges = level.ledges;
    const std::size_t n = f.ledges.size();
    f.reachable.assign(n, false);
    f.start = level.start();
    if (f.start == NO_LEDGE) return f;

    std::vector<Moves> moves(n);
    for (std::size_t i = 0; i < n; ++i) moves[i] = level.moves_from(static_cast<int>(i));

    // Where he gets from the start by fair moves.
    std::queue<int> todo;
    f.reachable[static_cast<std::size_t>(f.start)] = true;
    todo.push(f.start);
    while (!todo.empty()) {
        const Moves& m = moves[static_cast<std::size_t>(todo.front())];
        todo.pop();
        for (int to : m.fair)
            if (!f.reachable[static_cast<std::size_t>(to)]) {
                f.reachable[static_cast<std::size_t>(to)] = true;
                todo.push(to);
            }
    }
    // The routes along a floor: wherever a jump crosses a gap between two ledges of one row at all, one that
    // forgives the timing crosses it too.
    for (std::size_t i = 0; i < n; ++i)
        for (int to : moves[i].exact)
            if (same_floor_gap(f.ledges[i], f.ledges[static_cast<std::size_t>(to)]))
                f.exact_jumps.emplace_back(static_cast<int>(i), to);
    return f;
}

}  // namespace level_check
