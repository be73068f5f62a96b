#include "game/player.h"

#include <cstdlib>

#include "game/objects.h"
#include "game/random.h"
#include "game/sounds.h"
#include "game/state.h"
#include "joystick/joystick.h"
#include "keyboard/keyboard.h"

namespace game {

const std::array<jl_pos, 10> JL = {{
    {0, 0},
    {-1, 1}, {0, 1}, {1, 1},     // 1 2 3
    {-1, 0}, {0, 0}, {1, 0},     // 4 5 6
    {-1, -1}, {0, -1}, {1, -1},  // 7 8 9
}};

int16_t OVX = 0;

namespace {

bool left() { return IP[7] || IP[4] || IP[1]; }
bool right() { return IP[9] || IP[6] || IP[3]; }
bool up() { return IP[7] || IP[8] || IP[9]; }
bool down() { return IP[1] || IP[2] || IP[3]; }

bool is_floor(uint8_t cell) { return cell == 1 || cell == 3 || cell == 6 || cell == 8; }
bool is_walkable(uint8_t cell) { return is_floor(cell) || cell == 5 || cell == 10; }
bool is_elevator(uint8_t cell) { return cell == 9 || cell == 10; }

}  // namespace

uint8_t cell_at(int16_t X, int16_t Y) {
    // Column and row are logical shifts of the 16-bit position: a negative x lands far to the right.
    const unsigned column = static_cast<uint16_t>(X) >> 4;
    const unsigned row = static_cast<uint16_t>(Y) >> 4;
    // The grid is addressed row by row, so a column past 99 reads on into the next row; anything past the
    // last cell is empty.
    const unsigned index = row * map_columns + column;
    if (index >= static_cast<unsigned>(map_rows * map_columns)) return cell_empty;
    return MAP[index / map_columns][index % map_columns];
}

bool CANFALL(int16_t VX, int16_t VY) {
    const int16_t feet = static_cast<int16_t>(VY + 16);
    const uint8_t l = cell_at(VX, feet);
    const uint8_t r = cell_at(static_cast<int16_t>(VX + 9), feet);
    CANCHK = static_cast<uint16_t>(l << 8 | r);
    return !is_floor(l) && !is_floor(r);
}

bool CANWALK(int16_t VX, int16_t VY) {
    const int16_t feet = static_cast<int16_t>(VY + 16);
    const uint8_t l = cell_at(VX, feet);
    const uint8_t r = cell_at(static_cast<int16_t>(VX + 9), feet);
    CANCHK = static_cast<uint16_t>(l << 8 | r);
    return is_walkable(l) && is_walkable(r);
}

bool ELEVAT(int16_t VX, int16_t VY) {
    const int16_t body = static_cast<int16_t>(VY + 15);
    return is_elevator(cell_at(VX, body)) || is_elevator(cell_at(static_cast<int16_t>(VX + 9), body));
}

void ZERO(int16_t& VALU) {
    if (VALU < 0) {
        ++VALU;
    } else if (VALU > 0) {
        --VALU;
    }
}

void IFIX(int16_t& A, int16_t MIN, int16_t MAX) {
    if (A < MIN) {
        A = MIN;
    } else if (A > MAX) {
        A = MAX;
    }
}

void stick_requests(int16_t STICKX, int16_t STICKY, bool BUTTON1) {
    // Thirds of the calibrated range: left/up, centre, right/down; beyond that (2) matches nothing.
    const int JX = STICKX / JCX - 1;
    const int JY = STICKY / JCY - 1;
    for (int d = 1; d <= 9; ++d) {
        if (JL[d].X == JX && JL[d].Y == JY) IP[d] = true;
    }
    if (BUTTON1) FIREW = true;
}

void SETIPKEYS() {
    for (auto& request : IP) request = false;
    FIREW = keyboard::SPACE;
    // Only the keypad (and the grey cursor keys) steer; the letters of the direction block do not.
    for (int d = 1; d <= 9; ++d) {
        if (keyboard::NP[d][2]) IP[d] = true;
    }
    if (JOYDO != 0) {
        joystick::SETSTICK(JOYDO);
        // A stick pushed against its stop reads what it read at calibration, which is 3 x JCX or a little
        // more: it still means right (or down), not nothing.
        auto within = [](int16_t reading, int16_t third) {
            return third > 0 && reading >= 3 * third ? static_cast<int16_t>(3 * third - 1) : reading;
        };
        stick_requests(within(joystick::STICKX[JOYDO], JCX), within(joystick::STICKY[JOYDO], JCY),
                      joystick::BUTTON1[JOYDO]);
    }
}

void update_player() {
    DATA1& P = PLAYER;

    if (P.BLOWN) {
        ++P.FLIP;
        if (P.FLIP == 15) {
            // Respawn where the explosion happened.
            P.BLOWN = false;
            P.LVLS = {16, 10, 22};
            P.SAFE = 100;
            P.FLIP = 7;
            P.DRX = 0;
            --P.GUYS;
        }
        ZERO(P.VDX);
    } else {
        // Facing and animation.
        if (P.DRX == 0) {
            if (P.SAFE > 0) --P.SAFE;
            if (left()) {
                P.DRX = 1;
                P.SAFE = 0;
                P.TURN = true;
            } else if (right()) {
                P.DRX = -1;
                P.SAFE = 0;
                P.TURN = true;
            }
        } else if (P.DRX == 1) {
            if (P.TURN) {
                if (P.FLIP < 14) {
                    P.FLIP += 2;
                } else {
                    P.TURN = false;
                }
            }
            if (!P.TURN) {
                if (left()) P.FLIP = static_cast<int16_t>((P.FLIP + 1) % 16);
                if (right()) {
                    P.FLIP = 15;
                    P.VDX = 0;
                    P.DRX = -1;
                    P.TURN = true;
                }
            }
        } else if (P.DRX == -1) {
            if (P.TURN) {
                if (P.FLIP > 1) {
                    P.FLIP -= 2;
                } else {
                    P.TURN = false;
                }
            }
            if (!P.TURN) {
                if (right()) P.FLIP = static_cast<int16_t>((P.FLIP + 1) % 16);
                if (left()) {
                    P.FLIP = 0;
                    P.VDX = 0;
                    P.DRX = 1;
                    P.TURN = true;
                }
            }
        }

        OVX = P.VX;

        // Elevators: ride a cell a frame, lined up with the column.
        if (up() && ELEVAT(P.VX, P.VY)) {
            --P.VY;
            UP = -1;
            P.VX = static_cast<int16_t>((P.VX + 8) / 16 * 16);
        } else if (down() && ELEVAT(P.VX, static_cast<int16_t>(P.VY + 1))) {
            ++P.VY;
            P.VX = static_cast<int16_t>((P.VX + 8) / 16 * 16);
            UP = 1;
        }

        // Walking; with both held, left wins.
        if (left()) {
            --P.VDX;
        } else if (right()) {
            ++P.VDX;
        } else {
            ZERO(P.VDX);
        }

        // Firing.
        if (FIREW && P.DRX != 0 && P.LVLS[2] > 0) {
            play_sound(SHOOT);
            ADDFIRE();
            P.LVLS[2] -= 2;
        } else if (P.LVLS[2] < 22) {
            if (random_real() < 0.2) ++P.LVLS[2];
        }
    }

    IFIX(P.VDX, -10, 10);

    if (CANFALL(P.VX, P.VY)) {
        if (ELEVAT(P.VX, P.VY) && UP == -1) {
            // Riding up inside the shaft.
            --P.VY;
            P.VY = static_cast<int16_t>(P.VY & ~15);
            P.VDY = 0;
        } else if (UP == 1 || (UP == 0 && CANCHK != 0x0A0A)) {
            P.VDY += 3;
            if (P.VDY > 15) P.VDY = 15;
        } else {
            // At the top of a ride, or standing on a pair of elevator tops.
            UP = 0;
        }
    } else {
        P.VY = static_cast<int16_t>(P.VY & ~15);
        P.VDY = 0;
        UP = 0;
        // A jump is as strong as the run-up.
        if (!P.BLOWN && up()) P.VDY = static_cast<int16_t>(-std::abs(P.VDX));
    }

    // 16-bit position, as the game keeps it.
    P.VX = static_cast<int16_t>(P.VX + P.VDX);
    P.VY = static_cast<int16_t>(P.VY + P.VDY);

    if (P.VX < 16) {
        P.VX = OVX;
    } else if (P.VX > 1568) {
        P.VX = OVX;
    }
}

}  // namespace game
