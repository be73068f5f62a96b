// The creatures and the shots: flight and hit testing, patrols and touches, girls and clods, placement, and
// the frame's walks over the object list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "dsound/dsound.h"
#include "game/objects.h"
#include "game/player.h"
#include "game/random.h"
#include "game/renderers.h"
#include "game/setup.h"
#include "game/sounds.h"
#include "game/state.h"
#include "platform/platform.h"
#include "vgakern/vgakern.h"

using namespace game;

namespace {

// An object that logs what the walks ask of it.
std::string walklog;

class Probe : public oopobjs::TOBJS {
public:
    char name;
    bool answer;
    int asked = 0;
    Probe(char n, bool over, bool hittable = false, bool answers = false) : name(n), answer(answers) {
        OVERSHOW = over;
        ID = hittable;
    }
    void DRAWITEMOBJECT() override { walklog += name; }
    void CALCITEMOBJECT() override { walklog += name; }
    bool CHECKHIT(int16_t, int16_t, POBJS&) override {
        ++asked;
        return answer;
    }
};

class Objects : public ::testing::Test {
protected:
    void SetUp() override {
        reset_state();
        clear_objects();
        randomize_from(12345);
        // The game's samples on the headless card: what the game plays is what the card was handed.
        platform::ems_reset();
        ASSERT_TRUE(dsound::SCARDSETUP(0, 0));
        for (int s = 0; s < soundtype_count; ++s) {
            SOUNDS[s] = std::make_unique<TEMSSOUND>(std::string(ZM_DATA_DIR) + "/" + SNDNAME[s]);
            ASSERT_TRUE(SOUNDS[s]->INITOK) << SNDNAME[s];
        }
        PLAYER.VX = 800;
        PLAYER.VY = 160;
        PLAYER.DRX = -1;
        PLAYER.LVLS = {16, 10, 22};
        PLAYER.SAFE = 0;
        walklog.clear();
    }
    void TearDown() override {
        clear_objects();
        reset_state();
        dsound::SCARDCLEANUP();
    }

    static void ground(int row, int from_col, int to_col, uint8_t cell = cell_floor_1) {
        for (int c = from_col; c <= to_col; ++c) MAP[row][c] = cell;
    }
    // How often the card started this effect's sound.
    static int plays(SOUNDTYPE s) {
        std::string file;
        if (!platform::read_whole_file(std::string(ZM_DATA_DIR) + "/" + SNDNAME[s], file) || file.size() < 26) return -1;
        const uint64_t print =
            platform::voice_fingerprint(reinterpret_cast<const uint8_t*>(file.data()) + 26, file.size() - 26);
        int n = 0;
        for (const auto& e : platform::voice_events()) n += e.kind == platform::voice_event::started && e.fingerprint == print;
        return n;
    }
    // The object list's objects, front to back.
    static std::vector<POBJS> items() {
        std::vector<POBJS> v;
        for (PLIST p = NKBEG; p; p = p->NEXT) v.push_back(p->ITEM.get());
        return v;
    }
    template <class T>
    static T* add(std::unique_ptr<T> obj, bool owned = true) {
        T* raw = obj.get();
        add_static(std::move(obj));
        if (owned) raw->POWNER = NKEND;
        return raw;
    }
    static bool queued(POBJS obj) {
        for (PKILL k = KILL; k; k = k->NEXT)
            if (k->TK->ITEM.get() == obj) return true;
        return false;
    }
    // A frame of the objects: move, then the end-of-frame clean-up.
    static void frame() {
        CALCITEMS();
        oopobjs::CLEANKILL_LIST(KILL, NKBEG, NKEND);
    }
    // A nake standing at (x, y), walking at dx.
    template <class T = TNAKE>
    static T* nake_at(int16_t x, int16_t y, int16_t dx) {
        T* n = add(std::make_unique<T>());
        n->NX = x;
        n->NY = y;
        n->NDX = dx;
        n->NRX = dx < 0 ? -1 : 1;
        n->FLP = 0;
        n->TRN = false;
        return n;
    }
};

// ----- the walks ---------------------------------------------------------------------------------------------

TEST_F(Objects, DrawPassesDrawEachObjectOnceTheOverShownLast) {
    add(std::make_unique<Probe>('a', false), false);
    add(std::make_unique<Probe>('B', true), false);
    add(std::make_unique<Probe>('c', false), false);
    add(std::make_unique<Probe>('D', true), false);
    DRAWITEMS(false);
    DRAWITEMS(true);
    EXPECT_EQ(walklog, "acBD");
}

TEST_F(Objects, ShotFiredBeforeTheMovesMovesInThatFrameAndAsksEveryHittableInOrder) {
    auto* girl_like = add(std::make_unique<Probe>('g', false, true, false), false);
    auto* clod_like = add(std::make_unique<Probe>('c', false, false, false), false);
    auto* stopper = add(std::make_unique<Probe>('n', false, true, true), false);
    auto* after = add(std::make_unique<Probe>('m', false, true, true), false);
    PLAYER.DRX = 1;  // facing left
    ADDFIRE();
    auto* shot = static_cast<TSHOT*>(NKEND->ITEM.get());
    EXPECT_EQ(shot->NX, PLAYER.VX + 8);
    EXPECT_EQ(shot->NDX, -12);
    EXPECT_EQ(shot->POWNER, NKEND);

    CALCITEMS();
    EXPECT_TRUE(shot->NX == PLAYER.VX - 5 || shot->NX == PLAYER.VX - 4) << shot->NX;
    EXPECT_EQ(shot->TIMEO, 14);
    // The first to answer true ends the test: the object after it is not asked, a non-hittable never.
    EXPECT_EQ(girl_like->asked, 1);
    EXPECT_EQ(clod_like->asked, 0);
    EXPECT_EQ(stopper->asked, 1);
    EXPECT_EQ(after->asked, 0);
    EXPECT_TRUE(queued(shot));
    EXPECT_EQ(object_count(), 5);
    oopobjs::CLEANKILL_LIST(KILL, NKBEG, NKEND);
    EXPECT_EQ(object_count(), 4);
}

TEST_F(Objects, ShotLivesFifteenFramesTestedInFourteenAndNeverFasterThanFifteen) {
    for (int16_t drx : {1, -1}) {
        SCOPED_TRACE(drx);
        clear_objects();
        auto* target = add(std::make_unique<Probe>('t', false, true, false), false);
        PLAYER.DRX = drx;
        ADDFIRE();
        auto* shot = static_cast<TSHOT*>(NKEND->ITEM.get());
        for (int f = 1; f <= 15; ++f) {
            const int16_t x = shot->NX;
            CALCITEMS();
            EXPECT_EQ(shot->NX - x, shot->NDX);
            EXPECT_LE(shot->NDX * -drx, 15);
            EXPECT_GE(shot->NDX * -drx, 12);
            EXPECT_EQ(queued(shot), f == 15) << "frame " << f;
            if (f < 15) oopobjs::CLEANKILL_LIST(KILL, NKBEG, NKEND);
        }
        EXPECT_EQ(target->asked, 14);  // the 15th frame is not tested
        EXPECT_EQ(object_count(), 2);  // still there to be drawn in its last frame
        oopobjs::CLEANKILL_LIST(KILL, NKBEG, NKEND);
        EXPECT_EQ(object_count(), 1);
    }
}

TEST_F(Objects, ShotQueuedInItsLastFrameIsStillDrawnInIt) {
    vgakern::OPENMODE(3);
    vgakern::SETPAGEACTIVE(2);
    std::memset(vgakern::PAGES[2], 0, vgakern::page_size);
    const uint8_t px = 251;
    ZMMISC[17] = std::make_unique<vgakern::IMAGE>(1, 1, &px);
    ADDFIRE();
    auto* shot = static_cast<TSHOT*>(NKEND->ITEM.get());
    for (int f = 1; f < 15; ++f) frame();
    // Near the player whatever its speed: 14 frames of 12 to 15 pixels from x + 8.
    PLAYER.VX = static_cast<int16_t>(shot->NX + 14);
    CALCITEMS();
    ASSERT_TRUE(queued(shot));
    DRAWITEMS(false);
    const int x = shot->NX - PLAYER.VX + 153, y = shot->NY - PLAYER.VY + 84;
    EXPECT_EQ(vgakern::PAGES[2][320 * y + x], px);
    oopobjs::CLEANKILL_LIST(KILL, NKBEG, NKEND);
    EXPECT_EQ(NKBEG, nullptr);
    vgakern::CLOSEMODE();
}

TEST_F(Objects, FiringStepSpendsTwoAShotAndRechargesOnlyInFramesWithoutOne) {
    ground(11, 0, 99);  // he stands at (800, 160)
    struct Case {
        int16_t drx, energy;
        bool blown, shot;
    };
    // Facing the viewer, out of energy or at -1 after the last shot: no shot, and the bar may recharge.
    // Blown up: the step is skipped, not even a recharge.
    for (const Case c : {Case{-1, 22, false, true}, Case{1, 1, false, true}, Case{1, 0, false, false},
                         Case{-1, -1, false, false}, Case{0, 10, false, false}, Case{-1, 10, true, false}}) {
        SCOPED_TRACE(testing::Message() << "DRX " << c.drx << ", energy " << c.energy << ", blown " << c.blown);
        bool recharged = false;
        for (int f = 0; f < 40; ++f) {
            clear_objects();
            PLAYER.VX = 800;
            PLAYER.VY = 160;
            PLAYER.DRX = c.drx;
            PLAYER.TURN = false;
            PLAYER.BLOWN = c.blown;
            PLAYER.FLIP = 0;
            PLAYER.LVLS[2] = c.energy;
            const int before = plays(SHOOT);
            IP.fill(false);
            FIREW = true;
            update_player();
            EXPECT_EQ(object_count(), c.shot ? 1 : 0);
            EXPECT_EQ(plays(SHOOT) - before, c.shot ? 1 : 0);
            if (c.shot) {
                EXPECT_EQ(PLAYER.LVLS[2], c.energy - 2);
            } else if (c.blown) {
                EXPECT_EQ(PLAYER.LVLS[2], c.energy);
            } else {
                EXPECT_TRUE(PLAYER.LVLS[2] == c.energy || PLAYER.LVLS[2] == c.energy + 1) << PLAYER.LVLS[2];
                recharged = recharged || PLAYER.LVLS[2] == c.energy + 1;
            }
        }
        EXPECT_EQ(recharged, !c.shot && !c.blown);  // one frame in five, so some of 40 frames
    }
}

// ----- hits ---------------------------------------------------------------------------------------------------

TEST_F(Objects, GirlDeflectsAndANakeLaterInTheListIsStillDestroyed) {
    struct Case {
        bool girl_first;
        int girl_hits;
    };
    for (const Case c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.girl_first);
        SetUp();
        ground(11, 0, 99);
        TGIRL* girl = nullptr;
        TNAKE* nake = nullptr;
        if (c.girl_first) girl = add(std::make_unique<TGIRL>(), false);
        nake = nake_at(400, 160, 3);
        if (!c.girl_first) girl = add(std::make_unique<TGIRL>(), false);
        girl->NX = 400;
        girl->NY = 160;
        TSHOT shot;
        shot.NDX = 14;
        POBJS self = &shot;
        EXPECT_TRUE(CHECKALLHIT(405, 180, self));
        EXPECT_EQ(plays(GIRL_HIT), c.girl_hits);
        EXPECT_EQ(plays(EXPLODE), 1);
        EXPECT_TRUE(nake->EXPLO);
        EXPECT_EQ(PLAYER.SCORE, 125);
        if (c.girl_first) {
            EXPECT_EQ(shot.NDX, -14);
            EXPECT_GE(shot.NDY, -7);
            EXPECT_LE(shot.NDY, 7);
        } else {
            EXPECT_EQ(shot.NDX, 14);
            EXPECT_EQ(shot.NDY, 0);
        }
    }
}

TEST_F(Objects, DeflectedShotKeepsSpeedingUpTheWayItWasFired) {
    ground(10, 0, 99);
    PLAYER.DRX = -1;  // facing right
    auto* girl = add(std::make_unique<TGIRL>(), false);
    girl->NX = 815;  // after her step of 4 either way her box still holds the shot's first point
    girl->NY = 144;
    ADDFIRE();
    auto* shot = static_cast<TSHOT*>(NKEND->ITEM.get());
    CALCITEMS();
    ASSERT_EQ(plays(GIRL_HIT), 1);
    ASSERT_TRUE(shot->NDX == -12 || shot->NDX == -13) << shot->NDX;
    EXPECT_EQ(shot->NRX, 1);
    girl->ID = false;  // one deflection is enough here
    int16_t dx = shot->NDX;
    for (int f = 2; f <= 15; ++f) {
        const int16_t x = shot->NX, y = shot->NY;
        CALCITEMS();
        EXPECT_TRUE(shot->NDX == dx || shot->NDX == dx + 1) << "frame " << f << ": " << shot->NDX;
        EXPECT_EQ(shot->NX - x, shot->NDX);
        EXPECT_EQ(shot->NY - y, shot->NDY);
        dx = shot->NDX;
    }
    EXPECT_GT(dx, -12);  // pulled back toward +15 over its 14 remaining frames
}

TEST_F(Objects, FirstOfOverlappingNakesTakesTheShotAndAnExplodingOneLetsShotsPass) {
    ground(11, 0, 99);
    auto* first = nake_at(400, 160, 2);
    auto* second = nake_at(398, 160, 2);
    TSHOT shot;
    POBJS self = &shot;
    EXPECT_TRUE(CHECKALLHIT(405, 170, self));
    EXPECT_TRUE(first->EXPLO);
    EXPECT_FALSE(second->EXPLO);
    EXPECT_TRUE(CHECKALLHIT(405, 170, self));  // passes the exploding one
    EXPECT_TRUE(second->EXPLO);
    EXPECT_FALSE(CHECKALLHIT(405, 170, self));
    EXPECT_EQ(PLAYER.SCORE, 250);
    EXPECT_EQ(plays(EXPLODE), 2);
}

TEST_F(Objects, DestroyedEnemiesScoreTheirPointsAndLeaveAfterTheirExplosion) {
    ground(11, 0, 99);
    struct Case {
        bool simmer;
        int points;
    };
    for (const Case c : {Case{false, 125}, Case{true, 275}}) {
        SCOPED_TRACE(c.simmer);
        SetUp();
        ground(11, 0, 99);
        TNAKE* n = c.simmer ? nake_at<TSIMM>(400, 160, 5) : nake_at(400, 160, 5);
        TSHOT shot;
        POBJS self = &shot;
        ASSERT_TRUE(n->CHECKHIT(401, 161, self));
        EXPECT_EQ(PLAYER.SCORE, c.points);
        EXPECT_EQ(n->NRX, 1);  // the player is to its right
        int frames = 0;
        while (NKBEG != nullptr && frames < 100) {
            EXPECT_EQ(n->NX, 400);  // an exploding enemy stays put
            frame();
            ++frames;
        }
        EXPECT_EQ(frames, 15);
    }
}

// A nake or simmer placed in the margin left of x 16 and hit before its first step: it wraps to x 1568 and
// explodes there when the ground there is walkable; where it is not, it is put back every frame and its
// explosion still runs out where it was hit.
TEST_F(Objects, EnemyHitInTheMapMarginExplodesAcrossTheMapOrWhereItWas) {
    for (const bool simmer : {false, true})
        for (const bool far_ground : {true, false}) {
            SCOPED_TRACE(testing::Message() << "simmer " << simmer << " far ground " << far_ground);
            SetUp();
            ground(11, 0, far_ground ? 99 : 97);
            TNAKE* n = simmer ? nake_at<TSIMM>(5, 160, -3) : nake_at(5, 160, -3);
            TSHOT shot;
            POBJS self = &shot;
            ASSERT_TRUE(n->CHECKHIT(6, 161, self));
            int frames = 0;
            while (NKBEG != nullptr && frames < 100) {
                frame();
                ++frames;
                if (NKBEG != nullptr) {
                    EXPECT_EQ(n->NX, far_ground ? 1568 : 5);
                }
            }
            EXPECT_EQ(frames, 15);
        }
}

// ----- nakes and simmers -----------------------------------------------------------------------------------

TEST_F(Objects, NakeWrapsAtTheMapSidesOrTurnsWhereTheGroundEnds) {
    struct Case {
        int16_t x, dx;
        int bare_column;  // -1: ground from x 16 to 1583
        int16_t want_x;
        bool turned;
    };
    for (const Case c : {Case{18, -5, -1, 1568, false}, Case{18, -5, 98, 18, true}, Case{1566, 5, -1, 16, false},
                         Case{1566, 5, 1, 1566, true}, Case{325, 5, 21, 325, true}}) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.dx << " bare " << c.bare_column);
        SetUp();
        ground(11, 1, 98);
        if (c.bare_column >= 0) MAP[11][c.bare_column] = cell_empty;
        auto* n = nake_at(c.x, 160, c.dx);
        CALCITEMS();
        EXPECT_EQ(n->NX, c.want_x);
        EXPECT_EQ(n->TRN, c.turned);
        if (c.turned) {
            EXPECT_EQ(n->NDX, -c.dx);
            EXPECT_EQ(n->NRX, c.dx < 0 ? 1 : -1);
            EXPECT_EQ(n->FLP, c.dx < 0 ? 1 : 14);  // the turn's first step is taken in this frame
        }
    }
}

TEST_F(Objects, NakeImageFollowsItsState) {
    vgakern::OPENMODE(3);
    vgakern::SETPAGEACTIVE(2);
    for (int i = 0; i < 117; ++i) {
        const uint8_t px = static_cast<uint8_t>(i + 1);
        NAKES[static_cast<std::size_t>(i)] = std::make_unique<vgakern::IMAGE>(1, 1, &px);
    }
    struct Case {
        bool explo, trn;
        int16_t dx, rx, flp;
        int image;
    };
    for (const Case c : {Case{false, false, 3, 1, 5, 5}, Case{false, false, -3, -1, 5, 21},
                         Case{false, true, 3, 1, 7, 39}, Case{false, true, -3, -1, 7, 39},
                         Case{true, false, 3, 1, 2, 51}, Case{true, false, 3, -1, 2, 68},
                         Case{true, false, -3, 1, 2, 85}, Case{true, false, -3, -1, 14, 114}}) {
        SCOPED_TRACE(testing::Message() << c.explo << c.trn << " " << c.dx << " " << c.rx << " " << c.flp);
        clear_objects();
        ground(11, 0, 99);  // somewhere to place it
        auto* n = nake_at(810, 170, c.dx);
        n->EXPLO = c.explo;
        n->TRN = c.trn;
        n->NRX = c.rx;
        n->FLP = c.flp;
        std::memset(vgakern::PAGES[2], 0, vgakern::page_size);
        DRAWITEMS(false);
        EXPECT_EQ(vgakern::PAGES[2][320 * (170 - PLAYER.VY + 72) + 810 - PLAYER.VX + 153] - 1, c.image);
    }
    vgakern::CLOSEMODE();
}

TEST_F(Objects, SimmerTurnShowsEachTurnImageThenItsWalkingImage) {
    vgakern::OPENMODE(3);
    vgakern::SETPAGEACTIVE(2);
    for (int i = 0; i < 16; ++i) {
        const uint8_t px = static_cast<uint8_t>(100 + i);
        SIMMERS[static_cast<std::size_t>(i)] = std::make_unique<vgakern::IMAGE>(1, 1, &px);
    }
    PLAYER.SAFE = 100;
    PLAYER.VX = 240;
    struct Case {
        int16_t x, dx;
        std::vector<int> images;
    };
    for (const Case& c : {Case{325, 5, {14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0}},
                          Case{162, -5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15}}}) {
        SCOPED_TRACE(c.dx);
        clear_objects();
        ground(11, 10, 20);
        auto* s = nake_at<TSIMM>(c.x, 160, c.dx);
        std::vector<int> shown;
        for (std::size_t f = 0; f < c.images.size(); ++f) {
            frame();
            std::memset(vgakern::PAGES[2], 0, vgakern::page_size);
            DRAWITEMS(false);
            shown.push_back(vgakern::PAGES[2][320 * (s->NY - PLAYER.VY + 77) + s->NX - PLAYER.VX + 153] - 100);
        }
        EXPECT_EQ(shown, c.images);
    }
    vgakern::CLOSEMODE();
}

TEST_F(Objects, TouchShovesAndHurtsOnlyWhenThePlayerIsNotSafe) {
    ground(11, 0, 99);
    PLAYER.VX = 400;
    PLAYER.DRX = 1;  // facing left, into a nake that travels right: he is turned round
    auto* n = nake_at(390, 160, 3);
    PLAYER.SAFE = 5;
    n->CHECKPLAYERTOUCH();
    EXPECT_EQ(PLAYER.LVLS[0], 16);
    EXPECT_EQ(PLAYER.DRX, 1);

    PLAYER.SAFE = 0;
    PLAYER.VDX = 7;
    PLAYER.VDY = -4;
    n->CHECKPLAYERTOUCH();
    EXPECT_EQ(PLAYER.VDX, 3);
    EXPECT_EQ(PLAYER.VDY, 0);
    EXPECT_EQ(PLAYER.DRX, -1);
    EXPECT_EQ(PLAYER.FLIP, 15);
    EXPECT_TRUE(PLAYER.TURN);
    EXPECT_EQ(PLAYER.LVLS[0], 15);
}

TEST_F(Objects, TwoNakesOnAPlayerWithOneHealthFryHimOnce) {
    ground(11, 0, 99);
    PLAYER.VX = 400;
    PLAYER.LVLS[0] = 1;
    PLAYER.FLIP = 9;
    nake_at(392, 160, 1);
    nake_at(394, 160, 2);
    CALCITEMS();
    EXPECT_TRUE(PLAYER.BLOWN);
    EXPECT_EQ(PLAYER.LVLS[0], 0);
    EXPECT_EQ(PLAYER.FLIP, 0);
    EXPECT_EQ(plays(FRIED), 1);
    EXPECT_EQ(PLAYER.VDX, 1);  // only the first shoved him
}

// ----- girls and clods ---------------------------------------------------------------------------------------

TEST_F(Objects, GirlFallsAtUpToSixteenAndLandsOnACellBoundary) {
    ground(40, 0, 99);
    auto* g = add(std::make_unique<TGIRL>(), false);
    g->NX = 800;
    g->NY = 37;
    g->NDY = 0;
    int fastest = 0, frames = 0;
    while ((g->NDY != 0 || frames == 0) && frames < 100) {
        CALCITEMS();
        fastest = std::max<int>(fastest, g->NDY);
        EXPECT_LE(g->NDY, 16);
        ++frames;
    }
    EXPECT_EQ(fastest, 16);
    EXPECT_EQ(g->NY, 624);  // standing on row 40
    EXPECT_EQ(g->NY % 16, 0);
}

TEST_F(Objects, GirlTurnsAtTheMapSidesWithoutChance) {
    ground(11, 0, 99);
    for (int16_t x : {1566, 18}) {
        auto* g = add(std::make_unique<TGIRL>(), false);
        g->NX = x;
        g->NY = 160;
        g->NDX = x > 800 ? 4 : -4;
        const uint32_t seed = rand_seed;
        CALCITEMS();
        EXPECT_EQ(g->NX, x);
        EXPECT_EQ(g->NDX, x > 800 ? -4 : 4);
        EXPECT_EQ(rand_seed, seed);
        clear_objects();
    }
}

TEST_F(Objects, ClodsWrapFarBeyondTheSides) {
    struct Case {
        int16_t x, dx, want;
    };
    for (const Case c : {Case{-298, -3, 1900}, Case{-297, -3, -300}, Case{1899, 3, -300}, Case{1898, 2, 1900}}) {
        TCLOD clod;
        clod.NX = c.x;
        clod.NDX = c.dx;
        clod.CALCITEMOBJECT();
        EXPECT_EQ(clod.NX, c.want) << c.x << " " << c.dx;
    }
    TCLOD clod;
    EXPECT_FALSE(clod.ID);
    EXPECT_TRUE(clod.OVERSHOW);
    EXPECT_NE(clod.NDX, 0);
}

// ----- placement ---------------------------------------------------------------------------------------------

TEST_F(Objects, GirlsArePlacedOnGroundOutOfThePlayersSight) {
    ground(11, 0, 99);
    ground(30, 40, 60);
    for (int i = 0; i < 200; ++i) {
        TGIRL g;
        ASSERT_TRUE(g.placed);
        const bool seen = g.NX >= PLAYER.VX - 150 && g.NX <= PLAYER.VX + 130 && g.NY >= PLAYER.VY - 90 &&
                          g.NY <= PLAYER.VY + 80;
        EXPECT_FALSE(seen) << g.NX << "," << g.NY;
        EXPECT_TRUE(g.NDX == 4 || g.NDX == -4);
        EXPECT_EQ(g.NRX, g.NDX);
    }
}

TEST_F(Objects, PlacementEndsOnMapsWithLittleOrNoGround) {
    // No walkable ground at all: nothing is added, and the search ends.
    ADDNAKE();
    ADDSIMMERS();
    add_static(std::make_unique<TGIRL>());
    EXPECT_EQ(object_count(), 0);

    // Ground only where the player sees it: no girl, but nakes.
    ground(11, 50, 51);
    add_static(std::make_unique<TGIRL>());
    EXPECT_EQ(object_count(), 0);
    ADDNAKE();
    ASSERT_EQ(object_count(), 1);
    // Two cells of ground: the nake stands on them (x 800 to 822, on row 11).
    auto* n = NKBEG->ITEM.get();
    EXPECT_EQ(n->NY, 160);
    EXPECT_GE(n->NX, 800);
    EXPECT_LE(n->NX, 822);
}

// ----- the level ---------------------------------------------------------------------------------------------

TEST_F(Objects, LevelStartsWithTwentyCloudsFiveGirlsAndTenNakesInThatOrder) {
    ground(11, 0, 99);
    ground(30, 0, 99);
    SETPARMS();
    std::string kinds;
    for (POBJS o : items()) {
        const oopobjs::TOBJS& obj = *o;
        kinds += typeid(obj) == typeid(TCLOD)   ? 'c'
                 : typeid(obj) == typeid(TGIRL) ? 'g'
                 : typeid(obj) == typeid(TNAKE) ? 'n'
                                                : '?';
    }
    EXPECT_EQ(kinds, std::string(20, 'c') + std::string(5, 'g') + std::string(10, 'n'));
    // Only the nakes may leave, so only they know their node.
    for (PLIST p = NKBEG; p; p = p->NEXT) EXPECT_EQ(p->ITEM->POWNER != nullptr, p->ITEM->POINTAGE == 125);
    MYMORPH.reset();
    MYCYCLE.reset();
}

// A scripted run of the whole game: walking, firing, and A and S held. Every frame's score rise is whole
// hits of 125 and 275, the object count moves only by the shots fired, the enemies added and the deletions,
// and once everything has settled every shot and every enemy shot down is gone. Two runs are the same.
TEST(PlayAsAWhole, ScoreAndObjectCountFollowTheShotsHitsAndAdds) {
    struct Hold {
        int from, to;  // A or S down at the start of frame 'from', up at 'to'
        const char* key;
    };
    const std::vector<Hold> holds = {{200, 260, "a"}, {700, 730, "s"}, {1300, 1400, "a"}, {1900, 1950, "s"}};
    const int frames = 2600;  // nothing after frame 2500: every shot and explosion is over by the end
    std::ostringstream script;
    script << "0 down right\n30 down space\n";
    for (const auto& h : holds) script << h.from << " down " << h.key << "\n" << h.to << " up " << h.key << "\n";
    script << "400 up right\n420 down left\n500 tap up\n900 up left\n905 down right\n1100 up right\n"
              "1110 down left\n1250 tap up\n1500 up left\n1510 down right\n2000 up space\n2010 down space\n"
              "2300 tap up\n2450 up right\n2460 up space\n";

    const std::string dir = testing::TempDir() + "zm_objects_play/";
    std::filesystem::create_directories(dir);
    {
        std::ofstream(dir + "script.txt") << script.str();
    }
    auto run = [&](const std::string& trace) {
        const std::string cmd = std::string("\"") + ZM_GAME_EXE + "\" --headless --skip-intro --seed 77 --fps 0 --data \"" +
                                ZM_DATA_DIR + "\" --script \"" + dir + "script.txt\" --trace \"" + trace +
                                "\" --frames " + std::to_string(frames) + " > /dev/null";
        return std::system(cmd.c_str());
    };
    ASSERT_EQ(run(dir + "a.txt"), 0);
    ASSERT_EQ(run(dir + "b.txt"), 0);

    auto read = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    const std::string trace = read(dir + "a.txt");
    EXPECT_EQ(trace, read(dir + "b.txt"));

    auto field = [](const std::string& line, const std::string& name) {
        const auto at = line.find(" " + name + "=");
        return at == std::string::npos ? -999999L : std::stol(line.substr(at + name.size() + 2));
    };
    std::istringstream lines(trace);
    std::string line;
    long score = 0, energy = 22, objects = 35, fired = 0, hits = 0, added = 0, deleted = 0;
    int f = 0;
    for (; std::getline(lines, line); ++f) {
        SCOPED_TRACE(line);
        const long s = field(line, "SCORE"), e = field(line, "L2"), o = field(line, "objects");
        // The rise is 125 a + 275 b: one hit per nake or simmer shot down (unique below 11 hits a frame).
        const long rise = s - score;
        ASSERT_GE(rise, 0);
        ASSERT_EQ(rise % 25, 0);
        bool whole = false;
        for (long b = 0; b * 11 <= rise / 25 && !whole; ++b)
            if ((rise / 25 - 11 * b) % 5 == 0) {
                whole = true;
                hits += b + (rise / 25 - 11 * b) / 5;
            }
        ASSERT_TRUE(whole);
        const long shot = e - energy == -2 ? 1 : 0;
        long add = 0;
        for (const auto& h : holds) add += f >= h.from && f < h.to ? 1 : 0;
        // Whatever else changed the count is deletions.
        const long gone = objects + shot + add - o;
        ASSERT_GE(gone, 0);
        fired += shot;
        added += add;
        deleted += gone;
        score = s;
        energy = e;
        objects = o;
    }
    EXPECT_EQ(f, frames);
    EXPECT_GT(fired, 50);
    EXPECT_GT(hits, 0);
    EXPECT_EQ(added, 240);
    EXPECT_EQ(deleted, fired + hits);
    EXPECT_EQ(objects, 35 + added - hits);
    std::filesystem::remove_all(dir);
}

}  // namespace
