// Start and end of the game: the modules' initialisation, the one-time set-up, the level set-up and the
// exit handler that gives the display and the samples back.
#pragma once

#include <cstdint>
#include <optional>

namespace game {

// Set by the command line before SETUP runs.
extern bool skip_intro;                    // no intro screens, joystick question or title sequence
extern std::optional<uint32_t> seed_override;  // replaces the clock seed

// The modules' own initialisation, in the order the game relies on: console, graphics kernel, keyboard,
// sound, animation player, joystick.
void init_modules();
// Intro, display mode, seed, every asset file, the samples, and the fade to the dashboard.
void SETUP();
// The level: the wave and the renderer, the counters, the player, and the objects present at the start.
void SETPARMS();
// Exit handler: destroys the samples and returns the display to its previous mode.
void CLEANUP();

}  // namespace game
