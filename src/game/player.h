// The player's movement: the direction requests of a frame, the player update and the terrain tests.
#pragma once

#include <array>
#include <cstdint>

namespace game {

// Joystick position behind each direction request, by keypad digit [1..9]: x, y (-1 left/up, 1 right/down).
struct jl_pos {
    int8_t X, Y;
};
extern const std::array<jl_pos, 10> JL;

// The player's x before the elevator step of the last frame in which he was not exploding.
extern int16_t OVX;

// Rebuilds IP[1..9] and FIREW from the keyboard (and the joystick when one is in use).
void SETIPKEYS();
// Adds the joystick's requests for a reading (x, y, button 1) to IP and FIREW, with the calibration JCX, JCY.
void stick_requests(int16_t STICKX, int16_t STICKY, bool BUTTON1);

// No floor {1, 3, 6, 8} under either foot. Sets CANCHK.
bool CANFALL(int16_t VX, int16_t VY);
// Both feet on walkable ground {1, 3, 5, 6, 8, 10}. Sets CANCHK.
bool CANWALK(int16_t VX, int16_t VY);
// An elevator cell {9, 10} at the bottom of the body.
bool ELEVAT(int16_t VX, int16_t VY);
// The cell holding world pixel (X, Y); 0 outside the level grid.
uint8_t cell_at(int16_t X, int16_t Y);

void ZERO(int16_t& VALU);
void IFIX(int16_t& A, int16_t MIN, int16_t MAX);

// One frame of the player: explosion and respawn, or facing, elevator, walking and firing; then the speed
// limit, the vertical step, the move and the horizontal bounds.
void update_player();

}  // namespace game
