// ZMARLO: the game's main program.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/frame.h"
#include "app/options.h"
#include "game/random.h"
#include "game/screen.h"
#include "app/demo.h"
#include "app/script.h"
#include "app/trace.h"
#include "app/settings.h"
#include "game/setup.h"
#include "game/state.h"
#include "joystick/joystick.h"
#include "platform/platform.h"

namespace {

int fail(const std::string& message, bool show_usage) {
    std::fprintf(stderr, "zmarlo: %s\n", message.c_str());
    if (show_usage) std::fputs(app::usage(), stderr);
    return 2;
}

// Scripted input, demos, the trace and the screenshots, all keyed to the frame count.
struct run_control {
    app::options opts;
    std::unique_ptr<app::script_player> script;
    app::script_header header;  // of the script or demo played
    bool demo = false;           // playing a demo: the keyboard and stick of this machine are not asked
    app::demo_recorder recorder;
    std::FILE* trace = nullptr;
    int64_t frames_begun = 0;
    int64_t frames_ended = 0;
    std::optional<int64_t> stop_after_ends;  // a demo ends where its recording did
    std::vector<int64_t> open_frames;  // a game frame stays open while its pause frames run

    // Screenshots asked for frames the run never finished.
    void warn_unreached() const {
        for (const auto& shot : opts.screenshots) {
            if (!shot.taken)
                platform::warn("no screenshot " + shot.file + ": frame " + std::to_string(shot.frame) +
                               " was never reached (the run ended after " + std::to_string(frames_ended) +
                               " frames)");
        }
    }
    std::chrono::steady_clock::time_point first_frame;

    void begin() {
        const int64_t frame = frames_begun++;
        open_frames.push_back(frame);
        if (frame == 0) first_play_frame();
        if (demo) platform::discard_key_bytes();
        // The keys of the frame reach the game all at once at its start.
        if (script) script->start_frame(frame);
        else platform::deliver_key_bytes_of_a_poll();
    }

    void first_play_frame() {
        first_frame = std::chrono::steady_clock::now();
        platform::hold_key_bytes(true);
        if (recorder.is_open()) {
            platform::set_key_observer([this](uint8_t b) { recorder.key_byte(open_frames.back(), b); });
            platform::set_game_port_observer(
                [this](int n, const platform::GamePortStick& s) { recorder.stick(open_frames.back(), n, s); });
        }
    }

    bool end() {
        const int64_t frame = open_frames.back();
        open_frames.pop_back();
        ++frames_ended;
        if (trace) {
            const std::string line = app::trace_line(frame);
            std::fprintf(trace, "%s\n", line.c_str());
        }
        for (auto& shot : opts.screenshots) {
            if (shot.frame != frame) continue;
            shot.taken = true;
            if (!platform::save_screenshot(shot.file))
                std::fprintf(stderr, "zmarlo: cannot write %s\n", shot.file.c_str());
        }
        if (stop_after_ends && frames_ended >= *stop_after_ends) return true;
        return opts.frames && frames_begun >= *opts.frames;
    }

    // The last word of a run, however it ends: the demo's length, the time demo's speed.
    void finish() {
        platform::set_key_observer({});
        platform::set_game_port_observer({});
        recorder.finish(frames_ended);
        if (opts.timedemo && frames_begun > 0) {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - first_frame).count();
            std::printf("%lld frames, %.3f seconds, %.1f frames a second\n", static_cast<long long>(frames_ended),
                        seconds, seconds > 0 ? frames_ended / seconds : 0.0);
            std::fflush(stdout);
        }
    }
};

run_control control;

}  // namespace

int main(int argc, char** argv) {
    app::options& opts = control.opts;
    std::string error;
    if (!app::parse_options(argc, argv, opts, error)) return fail(error, true);
    if (opts.help) {
        std::fputs(app::usage(), stdout);
        return 0;
    }
    // In a window the player's settings lie under the command line; headless runs never read them.
    const std::string settings = opts.headless ? std::string() : app::settings_path();
    bool have_settings = false;
    if (!settings.empty()) {
        app::options base;
        std::vector<std::string> warnings;
        have_settings = app::load_settings(settings, base, warnings);
        for (const auto& w : warnings) std::fprintf(stderr, "zmarlo: %s\n", w.c_str());
        if (!app::parse_options(argc, argv, opts, error, base)) return fail(error, true);
    }

    // A script or a demo: the same language; a demo must have all of its header.
    if (!opts.script.empty() && !opts.playdemo.empty()) return fail("--script and a demo cannot both be played", true);
    control.demo = !opts.playdemo.empty();
    const std::string& played = control.demo ? opts.playdemo : opts.script;
    if (!played.empty()) {
        std::string text;
        std::vector<app::script_event> events;
        if (!platform::read_whole_file(played, text)) return fail("cannot read " + played, false);
        if (!app::parse_script(text, events, error, &control.header)) return fail(played + ": " + error, false);
        const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        if (control.demo && !app::check_demo(control.header, lines, error)) return fail(played + ": " + error, false);
        control.script = std::make_unique<app::script_player>(std::move(events), control.header.keyrepeat);
        if (control.header.frames && !opts.frames) control.stop_after_ends = control.header.frames;
    }
    if (control.demo) {
        opts.skip_intro = true;  // a demo begins at the first play frame
        if (opts.timedemo) opts.fps = 0;
    }
    if (!opts.trace.empty()) {
        control.trace = std::fopen(opts.trace.c_str(), "w");
        if (!control.trace) return fail("cannot write " + opts.trace, false);
    }
    if (!opts.record.empty() && !control.recorder.open(opts.record)) return fail("cannot write " + opts.record, false);

    platform::WindowSettings window;
    window.fullscreen = opts.fullscreen;
    window.width = opts.window_w;
    window.height = opts.window_h;
    window.scaling = opts.scaling;
    if (!platform::init(opts.headless ? platform::Backend::headless : platform::Backend::sdl, window)) return 1;
    // The first time the game runs in a window, the player gets a settings file to edit.
    if (!settings.empty() && !have_settings && !app::write_default_settings(settings, error))
        std::fprintf(stderr, "zmarlo: %s\n", error.c_str());
    platform::set_frame_rate(opts.fps);
    if (control.script) {
        platform::set_poll_hook([] { control.script->at_poll(platform::milliseconds()); });
        platform::set_input_pending([] { return control.script->timed_left(); });
    }
    platform::set_data_dir(app::choose_data_dir(opts.data_dir, app::program_dir(), ZM_DATA_FROM_PROGRAM));
    // Nothing can be played without the map: say so before the text screens, not after them.
    if (const int code = app::map_missing(); code != 0) {
        if (!opts.data_dir.empty()) platform::runtime_error(code, "zmarlo.gmp");
        const std::string where = app::no_data_found(app::program_dir(), ZM_DATA_FROM_PROGRAM);
        platform::stop_with(code, "zmarlo: no game data found: " + where + " (run-time error " + std::to_string(code) +
                                      "); --data DIR names the game's folder");
    }
    if (opts.nosound) platform::set_voice_device(platform::VoiceDevice::none);
    // A demo recorded elsewhere would run on another level and go its own way: say so instead.
    uint32_t map_crc = 0;
    const bool have_map = platform::file_crc32(platform::data_path("zmarlo.gmp"), map_crc);
    if (control.header.map && (!have_map || map_crc != *control.header.map)) {
        char why[160];
        std::snprintf(why, sizeof why, "line %d: recorded on another level (map %08x; the level here is %s)",
                      control.header.map_line, *control.header.map, have_map ? "different" : "missing");
        platform::shutdown();
        return fail(played + ": " + why, false);
    }
    // The trace and the demo are complete however the run ends: this handler runs last.
    platform::add_exit_handler([] {
        control.finish();
        if (control.trace) std::fclose(control.trace);
        control.trace = nullptr;
        control.warn_unreached();
        if (control.opts.sound_stats) {
            const platform::voice_timing t = platform::voice_timing_stats();
            std::fprintf(stderr,
                         "zmarlo: %llu sounds, PLAY to first sample %.2f ms mean, %.2f ms max; %llu device calls, "
                         "longest gap %.2f ms, longest fill %.3f ms, %llu late\n",
                         static_cast<unsigned long long>(t.voices), t.latency_mean_ms, t.latency_max_ms,
                         static_cast<unsigned long long>(t.callbacks), t.callback_gap_max_ms, t.callback_work_max_ms,
                         static_cast<unsigned long long>(t.late_callbacks));
        }
    });
    game::skip_intro = opts.skip_intro;
    game::seed_override = opts.seed;
    game::frame_hooks.begin = [] { control.begin(); };
    game::frame_hooks.end = [] { return control.end(); };

    game::init_modules();
    game::SETUP();
    // The level is set up from here on the same way in a recording and in its replay.
    if (control.header.seed && (control.demo || !opts.seed)) game::randomize_from(*control.header.seed);
    if (control.header.joystick_set) {
        game::JOYDO = control.header.joydo;
        game::JCX = control.header.jcx;
        game::JCY = control.header.jcy;
        joystick::JOYMAXCT = control.header.joymaxct;
    }
    if (control.demo) {
        // The sticks are the demo's: nothing plugged in until it says so, whatever this machine has.
        platform::script_game_port(1, {});
        platform::script_game_port(2, {});
    }
    control.recorder.header(game::rand_seed, map_crc, game::JOYDO, game::JCX, game::JCY, joystick::JOYMAXCT);
    game::SETPARMS();
    game::PRINTSCORE();
    game::GETKEY();
    platform::halt(0);
}
