// Is a level fair? Run through the player's own update from the start a fresh game gives him: where he comes
// to rest, the ledges he can stand on, which of them he reaches, and the jumps along a floor that land only
// on an exact frame of Up. Works on the level the game holds (game::MAP); the asset tool's `level check` and
// the level test share it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace level_check {

constexpr int NO_LEDGE = -1;

// A ledge: a run of pixels on one row where he stands; walking covers all of it a pixel at a time.
struct Ledge {
    int16_t vy, from, to;
};

struct Findings {
    std::vector<Ledge> ledges;
    int start = NO_LEDGE;              // where the start leaves him, NO_LEDGE when he never comes to rest
    std::vector<bool> reachable;       // by ledge, from the start by fair moves
    std::vector<std::pair<int, int>> exact_jumps;  // along a floor: from, to

    int unreachable() const;
    bool fair() const { return start != NO_LEDGE && unreachable() == 0 && exact_jumps.empty(); }
    // "floor row 4, x 16-279 (columns 1-18)": the row of cells he stands on and the columns under him, counted
    // from 0 as the level text's notes count them.
    std::string name(int ledge) const;
};

// The whole check on game::MAP (the player's state is left as the last move tried).
Findings check();

}  // namespace level_check
