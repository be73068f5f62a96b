// The machine underneath the game, as the game expects it: one include for every room of the platform layer.
// Modules call these verbs; the backend behind them is SDL (a real window) or headless (tests, benchmarks,
// scripted runs). Only the SDL backend includes SDL: platform/sdl, and the files its homes give it (linux/,
// web/; sdl/sdl_home.h lists them).
#pragma once

#include "platform/bindings.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/data_path.h"
#include "platform/display.h"
#include "platform/ems.h"
#include "platform/ending.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/game_port.h"
#include "platform/idle.h"
#include "platform/key_table.h"
#include "platform/keys.h"
#include "platform/pacing.h"
#include "platform/system.h"
#include "platform/video_mode.h"
#include "platform/voice.h"
#include "platform/volume.h"
