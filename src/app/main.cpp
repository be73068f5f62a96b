// ZMARLO: the game's main program. The start is a list of steps, each a function below, in the order main
// takes them; a step that ends the run gives the exit code.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/mods.h"
#include "app/options.h"
#include "app/run_control.h"
#include "app/settings.h"
#include "app/settings_table.h"
#include "app/setup_screen.h"
#include "game/frame.h"
#include "game/random.h"
#include "game/screen.h"
#include "game/setup.h"
#include "game/state.h"
#include "joystick/joystick.h"
#include "keyboard/keyboard.h"
#include "platform/data_path.h"
#include "platform/os.h"
#include "platform/platform.h"
#include "platform/storage.h"

namespace {

using exit_code = std::optional<int>;  // set: the run ends here with it

app::run_control control;
app::options& opts = control.opts;  // the command line over the settings
app::command_line given;            // the command line, read once
std::string settings;               // the settings file; empty when headless or when there is no place for it
bool have_settings = false;         // the file was there to read
app::options base;                  // the settings: the file's, then as the setup screen left them
uint32_t map_crc = 0;               // of the level here, for the demo's header

int fail(const std::string& message, bool show_usage) {
    std::fprintf(stderr, "zmarlo: %s\n", message.c_str());
    if (show_usage) std::fputs(app::usage(), stderr);
    return 2;
}

// The game's icon on its window, as the asset tool draws it.
constexpr uint8_t window_icon[] = {
#include "window_icon.inc"
};

platform::WindowSettings window_settings() {
    platform::WindowSettings window;
    window.icon_rgba = window_icon;
    window.icon_size = 32;
    static_assert(sizeof window_icon == 32 * 32 * 4);
    window.fullscreen = opts.fullscreen;
    window.width = opts.window_w;
    window.height = opts.window_h;
    window.scaling = opts.scaling;
    return window;
}

// A demo begins at the first play frame, and a time demo runs unpaced, whatever the settings say.
void lay_demo_terms() {
    if (!control.demo) return;
    opts.skip_intro = true;
    if (opts.timedemo) opts.fps = 0;
}

exit_code read_command_line(int argc, char** argv) {
    std::string error;
    if (!given.read(argc, argv, error)) return fail(error, true);
    opts = given.over({});
    if (opts.help) {
        std::fputs(app::usage(), stdout);
        return 0;
    }
    if (opts.version) {
        std::printf("%s\n", app::version_line().c_str());
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    if (opts.setup && opts.headless) return fail("--setup needs a window, not --headless", true);
    return {};
}

// In a window the player's settings lie under the command line; headless runs never read them.
void read_settings() {
    if (opts.headless) return;
    settings = app::settings_path();
    if (settings.empty()) return;
    std::vector<std::string> warnings;
    have_settings = app::load_settings(settings, base, warnings);
    for (const auto& w : warnings) std::fprintf(stderr, "zmarlo: %s\n", w.c_str());
    opts = given.over(base);
}

// Mods are looked for beside the data the game will play.
std::vector<std::string> mod_places() {
    return app::mod_places(app::choose_data_dir(opts.data_dir, app::program_dir(), ZM_DATA_FROM_PROGRAM));
}

// For scripts: the mods found, a line each, and nothing else.
exit_code list_mods() {
    if (!opts.list_mods) return {};
    for (const app::mod_info& mod : app::find_mods(mod_places())) std::printf("%s\n", app::mod_line(mod).c_str());
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

// The mod asked for (the command line's, else the settings'), found before a window opens: a name not
// found ends the run here, saying where the game looked.
exit_code choose_mod() {
    // A demo that names its data plays with the mod it was recorded with (or none), unless the command line
    // names one; it is looked for by name only, never as a path.
    const app::script_header& header = control.header;
    if (control.demo && app::names_its_data(header) && given.over({}).mod.empty()) {
        if (header.mod.empty()) {
            platform::set_mod_dir({}, {});
            return {};
        }
        const std::vector<std::string> places = mod_places();
        const std::vector<app::mod_info> mods = app::find_mods(places);
        for (const app::mod_info& mod : mods)
            if (mod.name == header.mod) {
                platform::set_mod_dir(mod.folder, mod.name);
                return {};
            }
        std::string looked, here;
        for (const std::string& place : places) looked += (looked.empty() ? "" : ", ") + place;
        for (const app::mod_info& m : mods) here += (here.empty() ? "" : ", ") + m.name;
        return fail(opts.playdemo + ": line " + std::to_string(header.mod_line) + ": recorded with the mod " +
                        app::echoed(header.mod) + ", which is not here (looked in " + looked + "; " +
                        (here.empty() ? std::string("no mods found") : "mods here: " + here) +
                        "); --mod NAME|PATH names it",
                    false);
    }
    if (opts.mod.empty()) {
        platform::set_mod_dir({}, {});
        return {};
    }
    app::mod_info mod;
    if (std::string error; !app::find_mod(opts.mod, mod_places(), mod, error)) {
        // A name the player wrote in the settings file long ago: they are told where to mend it.
        if (given.over({}).mod.empty()) error += "; the settings file " + settings + " names it (mod =)";
        return fail(error, false);
    }
    platform::set_mod_dir(mod.folder, mod.name);
    return {};
}

// A script or a demo: the same language; a demo must have all of its header.
exit_code open_played() {
    if (!opts.script.empty() && !opts.playdemo.empty()) return fail("--script and a demo cannot both be played", true);
    const bool demo = !opts.playdemo.empty();
    const std::string& played = demo ? opts.playdemo : opts.script;
    if (std::string error; !played.empty() && !control.open_played(played, demo, error)) return fail(error, false);
    lay_demo_terms();
    return {};
}

exit_code open_trace_and_recording() {
    std::string error;
    if (!app::distinct_files(opts, error)) return fail(error, false);
    if (!control.open_outputs(error)) return fail(error, false);
    return {};
}

exit_code open_window() {
    if (!platform::init(opts.headless ? platform::Backend::headless : platform::Backend::sdl, window_settings())) {
        control.recorder.finish(0);  // no demo file for a game that never ran
        return 1;
    }
    // The first time the game runs in a window, the player gets a settings file to edit.
    if (std::string error; !settings.empty() && !have_settings && !app::write_default_settings(settings, error))
        std::fprintf(stderr, "zmarlo: %s\n", error.c_str());
    platform::set_frame_rate(opts.fps);
    if (control.script) {
        platform::set_poll_hook([] { control.script->at_poll(platform::milliseconds()); });
        platform::set_input_pending([] { return control.script->gives_more(); });
    }
    return {};
}

// Nothing can be played without the map: say so before the text screens, not after them.
void find_data() {
    platform::set_data_dir(app::choose_data_dir(opts.data_dir, app::program_dir(), ZM_DATA_FROM_PROGRAM));
    if (const int code = app::map_missing(); code != 0) {
        if (!opts.data_dir.empty()) platform::runtime_error(code, "zmarlo.gmp");
        const std::string where = app::no_data_found(app::program_dir(), ZM_DATA_FROM_PROGRAM);
        platform::stop_with(code, "zmarlo: no game data found: " + where + " (run-time error " + std::to_string(code) +
                                      "); --data DIR names the game's folder");
    }
}

exit_code run_setup_screen() {
    if (!opts.setup) return {};
    if (settings.empty())
        return fail("--setup has no place for the settings file (" + platform::no_settings_home() + ")", false);
    // The sample of the volume plays unless the command line said --nosound.
    platform::set_voice_device(given.over({}).nosound ? platform::VoiceDevice::none
                                                      : platform::VoiceDevice::automatic);
    const app::options before = base;
    if (app::run_setup_screen(base, settings, app::find_mods(mod_places())) == app::setup_end::quit) {
        control.recorder.finish(0);  // no demo of a game that never ran
        platform::halt(0);
    }
    opts = given.over(base);
    lay_demo_terms();
    // A mod chosen on the screen was found there; one named by hand in the file may not be.
    if (const exit_code end = choose_mod()) {
        control.recorder.finish(0);
        platform::halt(*end);
    }
    // A new look for the window: it opens again as the player set it.
    if (app::window_settings_differ(base, before)) {
        platform::shutdown();
        if (!platform::init(platform::Backend::sdl, window_settings())) {
            control.recorder.finish(0);
            return 1;
        }
    }
    platform::set_frame_rate(opts.fps);
    platform::set_voice_device(platform::VoiceDevice::automatic);
    platform::setup_left_for_play();
    return {};
}

// The player's keys, pad and volume (the defaults when headless: scripts name the game's own keys).
void apply_player_settings() {
    platform::set_bindings(opts.keys);
    platform::set_pad_settings(opts.pad);
    platform::set_device_volume(opts.volume);
    if (opts.nosound) platform::set_voice_device(platform::VoiceDevice::none);
}

// A demo recorded elsewhere would run on another level and go its own way: say so instead.
exit_code check_demo_map() {
    const bool have_map = platform::file_crc32(platform::data_path("zmarlo.gmp"), map_crc);
    const app::script_header& header = control.header;
    if (std::string why; app::names_its_data(header) && !app::check_demo_data(header, app::digest_play_files(), why)) {
        platform::shutdown();
        control.recorder.finish(0);
        return fail((control.demo ? opts.playdemo : opts.script) + ": " + why, false);
    }
    if (!header.map || (have_map && map_crc == *header.map)) return {};
    char why[160];
    std::snprintf(why, sizeof why, "line %d: recorded on another level (map %08x; the level here is %s)",
                  header.map_line, *header.map, have_map ? "different" : "missing");
    platform::shutdown();
    control.recorder.finish(0);
    return fail((control.demo ? opts.playdemo : opts.script) + ": " + why, false);
}

// The trace and the demo are complete however the run ends: this handler runs last.
void install_end_handler() {
    platform::add_exit_handler([] {
        control.finish();
        if (opts.sound_stats) {
            const platform::voice_timing t = platform::voice_timing_stats();
            std::fprintf(stderr,
                         "zmarlo: %llu sounds, PLAY to first sample %.2f ms mean, %.2f ms max; %llu device calls, "
                         "longest gap %.2f ms, longest fill %.3f ms, %llu late, lock held %.3f ms at most\n",
                         static_cast<unsigned long long>(t.voices), t.latency_mean_ms, t.latency_max_ms,
                         static_cast<unsigned long long>(t.callbacks), t.callback_gap_max_ms, t.callback_work_max_ms,
                         static_cast<unsigned long long>(t.late_callbacks), t.lock_held_max_ms);
        }
        // What went to standard output (the text screens, the time demo's figures) must have got there.
        errno = 0;
        if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && errno != EPIPE) {
            std::fprintf(stderr, "zmarlo: cannot write to standard output: %s\n",
                         errno ? std::strerror(errno) : "a write failed");
            platform::fail_at_exit(1);
        }
    });
}

void set_up_game() {
    game::skip_intro = opts.skip_intro;
    game::seed_override = opts.seed;
    game::frame_hooks.begin = [] { control.begin(); };
    game::frame_hooks.end = [] { return control.end(); };
    // The keys held when play begins are part of the demo: the recorder follows what the decoder takes.
    if (control.recorder.is_open())
        platform::set_key_observer([](uint8_t b) {
            if (!keyboard::CLEARED) control.recorder.key_byte(-1, b);
        });
    game::init_modules();
    game::SETUP();
    // The level is set up from here on the same way in a recording and in its replay.
    const app::script_header& header = control.header;
    if (header.seed && (control.demo || !opts.seed)) game::randomize_from(*header.seed);
    if (header.joystick_set) {
        game::JOYDO = header.joydo;
        game::JCX = header.jcx;
        game::JCY = header.jcy;
        joystick::JOYMAXCT = header.joymaxct;
    }
    if (control.demo) {
        // The sticks are the demo's: nothing plugged in until it says so, whatever this machine has.
        platform::script_game_port(1, {});
        platform::script_game_port(2, {});
    }
    if (control.recorder.is_open())
        control.recorder.header(game::rand_seed, map_crc, game::JOYDO, game::JCX, game::JCY, joystick::JOYMAXCT,
                                platform::mod_name(), app::digest_play_files());
    game::SETPARMS();
    game::PRINTSCORE();
}

[[noreturn]] void play() {
    if (control.script) control.script->play_starts();
    game::GETKEY();
    platform::halt(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (const exit_code end = read_command_line(argc, argv)) return *end;
    read_settings();
    if (const exit_code end = list_mods()) return *end;
    if (const exit_code end = open_played()) return *end;
    if (const exit_code end = choose_mod()) return *end;
    if (const exit_code end = open_trace_and_recording()) return *end;
    if (const exit_code end = open_window()) return *end;
    find_data();
    if (const exit_code end = run_setup_screen()) return *end;
    apply_player_settings();
    if (const exit_code end = check_demo_map()) return *end;
    install_end_handler();
    set_up_game();
    play();
}
