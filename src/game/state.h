// The game's shared state: the player record, the level grid, the tiles, the sprite banks, the switches.
// All of it lives for the whole run and is reached by name.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "vgakern/vgakern.h"

namespace game {

// World: 1600 x 800 pixels, 16 x 16 pixels a cell, 100 x 50 cells.
constexpr int map_columns = 100;
constexpr int map_rows = 50;
constexpr int max_tiles = 31;

// Cell values the rules know by number.
enum cell_value : uint8_t {
    cell_empty = 0,
    cell_floor_1 = 1,
    cell_floor_3 = 3,
    cell_walk_only_5 = 5,
    cell_floor_6 = 6,
    cell_floor_8 = 8,
    cell_elevator_9 = 9,
    cell_elevator_top_10 = 10,
};

struct DATA1 {
    int16_t SAFE = 0;
    int16_t FLIP = 0;
    int16_t VDX = 0;
    int16_t VDY = 0;
    int16_t GUYS = 0;
    int16_t VX = 0;
    int16_t VY = 0;
    int16_t DRX = 0;
    std::array<int16_t, 3> LVLS{};
    int32_t SCORE = 0;
    bool TURN = false;
    bool BLOWN = false;
};

extern DATA1 PLAYER;
extern uint8_t MAP[map_rows][map_columns];
extern std::array<vgakern::PIMAGE, max_tiles> GPIC;
extern int16_t GEO_COUNT;

// Sprite banks, filled once at start-up and kept to the end.
extern std::array<vgakern::PIMAGE, 49> DROLS;
extern std::array<vgakern::PIMAGE, 49> GIRLS;
extern std::array<vgakern::PIMAGE, 117> NAKES;
extern std::array<vgakern::PIMAGE, 16> SIMMERS;
extern std::array<vgakern::PIMAGE, 18> ZMMISC;
extern std::array<vgakern::PIMAGE, 31> NUMMO;

// Per-frame input and switches.
extern std::array<bool, 10> IP;  // [1..9], keypad layout
extern bool FIREW;
extern uint8_t JOYDO;
extern int16_t JCX, JCY;
extern bool SPEED;
extern bool SPEEDW;
extern bool PAUSED;
extern int8_t BLV;
extern int16_t STX;
extern uint16_t CANCHK;
extern int16_t GIRLS_OUT;
extern int16_t UP;
extern const std::array<uint8_t, 6> LVLBC;
extern vgakern::RGBLIST DAC;

// Reads the level grid and its tiles. Stops the program with run-time error 2 (missing), 100 (short or
// trailing bytes) or 203 (memory).
void LOADGMP(std::string_view F);

// Puts the state of this module back to its start values (tests start from a clean module).
void reset_state();

}  // namespace game
