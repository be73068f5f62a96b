#include "game/objects.h"

#include <array>

#include "game/miscfunc.h"
#include "game/player.h"
#include "game/random.h"
#include "game/screen.h"
#include "game/sounds.h"
#include "game/state.h"
#include "vgakern/vgakern.h"

namespace game {

PLIST NKBEG = nullptr;
PLIST NKEND = nullptr;
PKILL KILL = nullptr;

namespace {

// A sprite of a bank, or nothing when the bank has no image there (a short or missing bank file).
template <std::size_t N>
const vgakern::IMAGE* bank_entry(const std::array<vgakern::PIMAGE, N>& BANK, int INDEX) {
    if (INDEX < 0 || INDEX >= static_cast<int>(N)) return nullptr;
    return BANK[static_cast<std::size_t>(INDEX)].get();
}

// Draws an object's sprite at its place on the page, relative to the player at page (153, DY).
void put_sprite(const vgakern::IMAGE* IMG, int16_t NX, int16_t NY, int16_t DY) {
    if (IMG == nullptr) return;
    // 16-bit arithmetic as the page position has always been computed; inside the visibility box it is
    // small and positive.
    const auto X = static_cast<int16_t>(NX - PLAYER.VX + 153);
    const auto Y = static_cast<int16_t>(NY - PLAYER.VY + DY);
    vgakern::FBITDRAW(static_cast<uint16_t>(X), static_cast<uint16_t>(Y), *IMG);
}

int16_t i16(int V) { return static_cast<int16_t>(V); }  // INTEGER arithmetic wraps at 16 bits

// Close enough to the player to be drawn: the box (VX + X1, VY + Y1) to (VX + X2, VY + Y2).
bool near_player(int16_t NX, int16_t NY, int X1, int Y1, int X2, int Y2) {
    return RANGE(NX, NY, i16(PLAYER.VX + X1), i16(PLAYER.VY + Y1), i16(PLAYER.VX + X2), i16(PLAYER.VY + Y2));
}

// Placement search: random tries as the game always made them; if all of them fail, the positions are
// looked over in order so that a map with any place at all still gets its object, and a map without one
// leaves it unplaced instead of searching for ever.
template <class DRAW, class FITS>
bool place_object(int16_t& X, int16_t& Y, int16_t ROWS, int16_t ROWSTEP, DRAW draw, FITS fits) {
    for (int32_t TRY = 0; TRY < place_tries; ++TRY) {
        draw(X, Y);
        if (fits(X, Y)) return true;
    }
    for (int16_t R = 0; R < ROWS; ++R) {
        for (int16_t C = 0; C < 1600; ++C) {
            X = C;
            Y = i16(R * ROWSTEP);
            if (fits(X, Y)) return true;
        }
    }
    X = 0;
    Y = 0;
    return false;
}

void append_object(std::unique_ptr<oopobjs::TOBJS> OBJ, bool OWNED) {
    PLIST NODE = new oopobjs::TLIST;
    NODE->ITEM = std::move(OBJ);
    if (OWNED) NODE->ITEM->POWNER = NODE;
    oopobjs::ADDP(NKBEG, NKEND, NODE);
}

}  // namespace

// ----- the walks -------------------------------------------------------------------------------------------

void CALCITEMS() {
    PLIST P = NKBEG;
    while (P != nullptr) {
        P->ITEM->CALCITEMOBJECT();
        P = P->NEXT;  // read after the move: a node appended meanwhile is reached too
    }
}

void DRAWITEMS(bool OVER) {
    for (PLIST P = NKBEG; P != nullptr; P = P->NEXT)
        if (P->ITEM->OVERSHOW == OVER) P->ITEM->DRAWITEMOBJECT();
}

bool CHECKALLHIT(int16_t HX, int16_t HY, POBJS ITEM) {
    bool DID = false;
    PLIST P = NKBEG;
    while (P != nullptr && !DID) {
        if (P->ITEM->ID) DID = P->ITEM->CHECKHIT(HX, HY, ITEM);
        P = P->NEXT;
    }
    return DID;
}

// ----- creation --------------------------------------------------------------------------------------------

void ADDFIRE() { append_object(std::make_unique<TSHOT>(), true); }

void ADDNAKE() {
    auto N = std::make_unique<TNAKE>();
    if (N->placed) append_object(std::move(N), true);
}

void ADDSIMMERS() {
    auto S = std::make_unique<TSIMM>();
    if (S->placed) append_object(std::move(S), true);
}

void add_static(std::unique_ptr<oopobjs::TOBJS> OBJ) {
    if (auto* S = dynamic_cast<TSHOT*>(OBJ.get()); S != nullptr && !S->placed) return;
    append_object(std::move(OBJ), false);
}

int32_t object_count() {
    int32_t N = 0;
    for (PLIST P = NKBEG; P != nullptr; P = P->NEXT) ++N;
    return N;
}

void clear_objects() { oopobjs::clear_all(KILL, NKBEG, NKEND); }

// ----- shots -----------------------------------------------------------------------------------------------

TSHOT::TSHOT() {
    NX = i16(PLAYER.VX + 8);
    NY = PLAYER.VY;
    EXPLO = false;
    NDY = 0;
    NDX = i16(-12 * PLAYER.DRX);
    ID = false;
    NRX = i16(-PLAYER.DRX);
    MAPCOLOR = 251;
    POINTAGE = 0;
    FLP = 0;
    TIMEO = 15;
    OVERSHOW = false;
}

void TSHOT::DRAWITEMOBJECT() {
    if (near_player(NX, NY, -150, -80, 140, 80)) put_sprite(bank_entry(ZMMISC, 17), NX, NY, 84);
}

void TSHOT::CALCITEMOBJECT() {
    // Speeds up toward NRX, at most 15 a frame; a deflected shot is pulled back the same way.
    if (random_real() < 0.8) {
        if (NRX < 0 && NDX > -15)
            --NDX;
        else if (NRX > 0 && NDX < 15)
            ++NDX;
    }
    NX = i16(NX + NDX);
    NY = i16(NY + NDY);
    --TIMEO;
    if (TIMEO == 0)
        oopobjs::ADD2KILL_LIST(KILL, POWNER);  // the last frame is not tested
    else if (CHECKALLHIT(NX, NY, this))
        oopobjs::ADD2KILL_LIST(KILL, POWNER);
}

bool TSHOT::CHECKHIT(int16_t, int16_t, POBJS&) { return false; }

// ----- clods -----------------------------------------------------------------------------------------------

TCLOD::TCLOD() : TSHOT(no_init{}) {
    MAPCOLOR = 0;
    ID = false;
    OVERSHOW = true;
    NX = random_below(1600);
    NY = random_below(704);
    do NDX = i16(random_below(7) - 3);
    while (NDX == 0);
    NDY = 0;
}

void TCLOD::DRAWITEMOBJECT() {
    if (near_player(NX, NY, -150, -90, 130, 80)) put_sprite(bank_entry(ZMMISC, 0), NX, NY, 89);
}

void TCLOD::CALCITEMOBJECT() {
    NX = i16(NX + NDX);
    NY = i16(NY + NDY);
    if (NX < -300)
        NX = 1900;
    else if (NX > 1900)
        NX = -300;
}

// ----- girls -----------------------------------------------------------------------------------------------

TGIRL::TGIRL() : TSHOT(no_init{}) {
    MAPCOLOR = 163;
    ID = true;
    GOUP = false;
    OVERSHOW = false;
    FLP = 0;
    GODOWN = false;
    // On walkable ground, out of the player's sight; NY need not be on a cell boundary, the first move
    // settles it.
    placed = place_object(
        NX, NY, 736, 1,
        [](int16_t& X, int16_t& Y) {
            X = random_below(1600);
            Y = random_below(736);
        },
        [](int16_t X, int16_t Y) { return CANWALK(X, Y) && !near_player(X, Y, -150, -90, 130, 80); });
    NDX = random_real() < 0.4 ? -4 : 4;
    NDY = 0;
    NRX = NDX;
}

void TGIRL::DRAWITEMOBJECT() {
    if (!near_player(NX, NY, -160, -60, 140, 60)) return;
    int I;
    if (NDX < 0)
        I = FLP;
    else if (NDX > 0)
        I = 16 + FLP;
    else
        I = NX < PLAYER.VX ? 16 : 0;  // standing: she faces the player
    put_sprite(bank_entry(GIRLS, I), NX, NY, 68);
}

void TGIRL::CALCITEMOBJECT() {
    const int16_t OX = NX;
    const int16_t OY = NY;
    if (CANFALL(NX, NY)) {
        if (NDY < 16) ++NDY;
    } else {
        NDY = 0;
        NY = i16(NY & ~15);  // stand on the cell row
    }
    NX = i16(NX + NDX);
    NY = i16(NY + NDY);
    if (NX < 16 || NX > 1568) {
        NX = OX;
        NDX = i16(-NDX);
    }
    // At a ledge end she turns back now and then; otherwise she walks off and falls.
    if (!CANWALK(NX, NY) && CANWALK(OX, OY) && random_real() < 0.4) {
        NX = OX;
        NDX = i16(-NDX);
    }
    if (!GOUP && !GODOWN) FLP = i16((FLP + 1) % 16);
}

bool TGIRL::CHECKHIT(int16_t HX, int16_t HY, POBJS& ITEM) {
    if (RANGE(HX, HY, NX, NY, i16(NX + 12), i16(NY + 24))) {
        play_sound(GIRL_HIT);
        // Every game object moves; the shot is sent back with a random slant.
        if (auto* SHOT = dynamic_cast<oopobjs::POBJMOV>(ITEM)) {
            SHOT->NDX = i16(-SHOT->NDX);
            SHOT->NDY = i16(random_below(15) - 7);
        }
    }
    return false;  // the shot flies on and may still hit something further down the list
}

void TGIRL::CHECKPLAYERTOUCH() {
    if (PLAYER.SAFE == 0 && !PLAYER.BLOWN &&
        RANGE(i16(NX + 9), NY, i16(PLAYER.VX - 40), PLAYER.VY, i16(PLAYER.VX + 80), i16(PLAYER.VY + 10))) {
        if (NDX != 0) NRX = NDX;
        const int16_t DIR = i16(NX - PLAYER.VX);
        if (DIR < -10)
            NDX = 4;
        else if (DIR > 10)
            NDX = -4;
        else
            NDX = 0;
    } else if (NDX == 0) {
        NDX = NRX;
    }
}

// ----- nakes and simmers -----------------------------------------------------------------------------------

namespace {
bool nake_place(int16_t& NX, int16_t& NY) {
    return place_object(
        NX, NY, 47, 16,
        [](int16_t& X, int16_t& Y) {
            X = random_below(1600);
            Y = i16(16 * random_below(47));
        },
        [](int16_t X, int16_t Y) { return CANWALK(X, Y); });
}
}  // namespace

TNAKE::TNAKE() : TSHOT(no_init{}) {
    placed = nake_place(NX, NY);
    POINTAGE = 125;
    MAPCOLOR = 99;
    ID = true;
    EXPLO = false;
    do NDX = i16(random_below(11) - 5);
    while (NDX == 0);
    NDY = 0;
    OVERSHOW = false;
    FLP = 0;
    TRN = false;
    NRX = NDX < 0 ? -1 : 1;
}

TSIMM::TSIMM() : TNAKE(no_init{}) {
    placed = nake_place(NX, NY);
    POINTAGE = 275;
    MAPCOLOR = 0;
    ID = true;
    EXPLO = false;
    NDX = 5;
    NRX = 1;
    if (random_real() < 0.4) {
        NDX = -5;
        NRX = -1;
    }
    NDY = 0;
    OVERSHOW = false;
    FLP = 0;
    TRN = false;
}

void TNAKE::CALCITEMOBJECT() {
    const int16_t OX = NX;
    if (!EXPLO) {
        NX = i16(NX + NDX);
        NY = i16(NY + NDY);
    }
    if (NX < 16)
        NX = 1568;
    else if (NX > 1568)
        NX = 16;
    // Where the ground ends it stays put and turns around.
    if (!CANWALK(NX, NY)) {
        NX = OX;
        NDX = i16(-NDX);
        TRN = true;
        NRX = i16(-NRX);
        // An exploding one keeps its count: one hit in the margin, with no ground across the map, is put
        // back and turned every frame, and a reset here would restart its explosion for ever.
        if (!EXPLO) FLP = NRX < 0 ? 15 : 0;
    }
    if (!EXPLO) CHECKPLAYERTOUCH();
    if (EXPLO) {
        ++FLP;
        if (FLP == 15) oopobjs::ADD2KILL_LIST(KILL, POWNER);
    } else if (TRN) {
        if (NRX > 0) {
            ++FLP;
            if (FLP == 15) TRN = false;
        } else if (NRX < 0) {
            --FLP;
            if (FLP == 0) TRN = false;
        }
    } else {
        FLP = i16((FLP + 1) % 16);
    }
}

bool TNAKE::CHECKHIT(int16_t HX, int16_t HY, POBJS&) {
    if (!EXPLO && RANGE(HX, HY, NX, NY, i16(NX + 12), i16(NY + 24))) {
        play_sound(EXPLODE);
        EXPLO = true;
        FLP = 0;
        NRX = PLAYER.VX < NX ? -1 : 1;  // with NDX, picks the explosion run
        PLAYER.SCORE += POINTAGE;
        PRINTSCORE();
        return true;
    }
    return false;
}

void TNAKE::CHECKPLAYERTOUCH() {
    DATA1& P = PLAYER;
    if (P.SAFE != 0 || P.BLOWN ||
        !RANGE(i16(P.VX + 9), i16(P.VY + 14), NX, NY, i16(NX + 24), i16(NY + 30)))
        return;
    // Shoved along at the nake's speed.
    P.VDX = NDX;
    P.VDY = NDY;
    if (NRX == P.DRX) {  // facing against the nake's travel (DRX counts the other way round)
        P.DRX = i16(-P.DRX);
        P.FLIP = P.DRX < 0 ? 15 : 0;
        P.TURN = true;
    }
    if (P.LVLS[0] > 0) --P.LVLS[0];
    if (P.LVLS[0] == 0) {
        P.BLOWN = true;
        play_sound(FRIED);
        P.FLIP = 0;
    }
}

void TNAKE::DRAWITEMOBJECT() {
    if (!near_player(NX, NY, -150, -60, 140, 60)) return;
    int I;
    if (EXPLO) {
        if (NDX >= 0)
            I = (NRX > 0 ? 49 : 66) + FLP;
        else
            I = (NRX > 0 ? 83 : 100) + FLP;
    } else if (TRN) {
        I = 32 + FLP;
    } else if (NDX < 0) {
        I = 16 + FLP;
    } else {
        I = FLP;
    }
    put_sprite(bank_entry(NAKES, I), NX, NY, 72);
}

void TSIMM::DRAWITEMOBJECT() {
    if (!near_player(NX, NY, -150, -60, 140, 60)) return;
    if (EXPLO) return;  // a destroyed simmer vanishes at once
    int I;
    if (TRN)
        I = FLP;
    else
        I = NDX < 0 ? 0 : 15;
    put_sprite(bank_entry(SIMMERS, I), NX, NY, 77);
}

}  // namespace game
