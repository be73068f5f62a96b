// The frame loop: one pass is one frame; the command keys; the pause with its own frames.
#pragma once

#include <functional>

namespace game {

// Where a scripted run feeds its keys and writes its trace: called at the start and at the end of every
// frame, the pause frames included. end() returns true to end the run: in a game frame the loop is left as
// the escape key would; in a pause frame the program ends at once through the exit chain, like a closed
// window.
struct frame_hook_set {
    std::function<void()> begin;
    std::function<bool()> end;
};
extern frame_hook_set frame_hooks;

// Runs frames until the escape key is down at the end of one.
void GETKEY();
// Pause, brightness, detail switch, and the A and S keys.
void CHECKOTHERKEYS();
// Holds the game until P has been pressed and released a second time.
void PAUSE();
// One frame of the pause screen.
void DIT();

}  // namespace game
