// The player's rules and the game's state, compiled into the asset tool for `level check`. The tool cannot
// link the game's library (the game's pause banner is drawn by this tool), so it builds the two files the
// check plays through itself. What they reach beyond them is never used by the check (it never fires, reads
// no keyboard nor stick): those pieces are inert here.
#include "game/player.cpp"
#include "game/state.cpp"

namespace game {
void ADDFIRE() {}
double random_real() { return 0.5; }
}  // namespace game

namespace keyboard {
std::array<std::array<bool, 4>, 10> NP{};
bool SPACE = false;
}  // namespace keyboard

namespace joystick {
std::array<int16_t, 3> STICKX{}, STICKY{};
std::array<bool, 3> BUTTON1{};
void SETSTICK(int16_t) {}
}  // namespace joystick
