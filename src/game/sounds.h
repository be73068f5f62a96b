// The game's four sound effects, held in expanded memory.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "dsound/dsound.h"

namespace game {

enum SOUNDTYPE { SHOOT = 0, EXPLODE = 1, FRIED = 2, GIRL_HIT = 3 };
constexpr int soundtype_count = 4;

extern const std::array<std::string, soundtype_count> SNDNAME;  // "ghit.voc", "expl.voc", "fried.voc", "ric1.voc"
extern const std::string PATH;                                  // empty: the current directory

using dsound::TEMSSOUND;
using PEMSSOUND = std::unique_ptr<TEMSSOUND>;

extern std::array<PEMSSOUND, soundtype_count>& SOUNDS;  // never destroyed (see state.cpp)

// Plays a sample if it exists.
inline void play_sound(SOUNDTYPE which) {
    if (SOUNDS[which]) SOUNDS[which]->PLAY();
}

}  // namespace game
