// ZMARLO: the game's main program.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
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
#include "app/setup_screen.h"
#include "game/setup.h"
#include "game/state.h"
#include "joystick/joystick.h"
#include "keyboard/keyboard.h"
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
    std::string played;          // the script or demo as messages name it
    app::demo_recorder recorder;
    std::FILE* trace = nullptr;
    int trace_error = 0;  // errno of the first trace line that could not be written
    // The recording's checks of the game's state, by frame (each frame once), which of them matched, and the
    // last frame that matched.
    std::vector<std::pair<int64_t, uint32_t>> checks;
    std::vector<bool> matched;
    int64_t matched_at = -1;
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
            recorder.play_begins();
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
            if (std::fprintf(trace, "%s\n", line.c_str()) < 0 && trace_error == 0) trace_error = errno ? errno : EIO;
        }
        for (auto& shot : opts.screenshots) {
            if (shot.frame != frame) continue;
            shot.taken = true;
            errno = 0;
            if (!platform::save_screenshot(shot.file)) {
                std::fprintf(stderr, "zmarlo: cannot write %s: %s\n", shot.file.c_str(),
                             errno ? std::strerror(errno) : "the picture could not be made");
                platform::fail_at_exit(1);
            }
        }
        if (recorder.is_open() || check_at(frame) != checks.end()) {
            const uint32_t sum = app::state_checksum(frame);
            recorder.frame_ended(frame, sum);
            check(frame, sum);
        }
        if (stop_after_ends && frames_ended >= *stop_after_ends) return true;
        return opts.frames && frames_begun >= *opts.frames;
    }

    std::vector<std::pair<int64_t, uint32_t>>::const_iterator check_at(int64_t frame) const {
        const auto at = std::lower_bound(checks.begin(), checks.end(), std::make_pair(frame, uint32_t{0}));
        return at != checks.end() && at->first == frame ? at : checks.end();
    }

    // A replay that goes another way than its recording ends at the first check that differs. Frames end in
    // the order they end (a frame that paused ends after its pause frames), so a check is looked up by frame.
    void check(int64_t frame, uint32_t sum) {
        const auto at = check_at(frame);
        if (at == checks.end()) return;
        if (at->second == sum) {
            matched_at = frame;
            matched[static_cast<std::size_t>(at - checks.begin())] = true;
            return;
        }
        std::fflush(stdout);
        std::fprintf(stderr, "zmarlo: %s: the replay parted from the recording by frame %lld (%s)\n",
                     played.c_str(), static_cast<long long>(frame),
                     matched_at < 0 ? "no check matched before"
                                    : ("it matched at frame " + std::to_string(matched_at)).c_str());
        checks.clear();
        matched.clear();
        platform::halt(1);
    }

    // The last word of a run, however it ends: the demo's length, the time demo's speed.
    void finish() {
        platform::set_key_observer({});
        platform::set_game_port_observer({});
        if (std::string why; !recorder.finish(frames_ended, why)) {
            std::fprintf(stderr, "zmarlo: no demo written to %s: %s\n", opts.record.c_str(), why.c_str());
            platform::fail_at_exit(1);
        }
        // A replay that ended before the recording's last check did not play what was recorded.
        if (const auto missed = std::find(matched.begin(), matched.end(), false);
            missed != matched.end() && !opts.frames) {
            std::fprintf(stderr, "zmarlo: %s: the replay ended after %lld frames, before the recording's check at "
                         "frame %lld\n", played.c_str(), static_cast<long long>(frames_ended),
                         static_cast<long long>(checks[static_cast<std::size_t>(missed - matched.begin())].first));
            platform::fail_at_exit(1);
        }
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
    if (opts.setup && opts.headless) return fail("--setup needs a window, not --headless", true);
    const std::string settings = opts.headless ? std::string() : app::settings_path();
    bool have_settings = false;
    app::options base;  // the file's settings
    if (!settings.empty()) {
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
        // Scripts and demos are text: a long demo is a few megabytes an hour.
        constexpr std::size_t most = std::size_t{256} << 20;
        // From a file, a pipe or standard input ("-").
        control.played = played == "-" ? "standard input" : played;
        const std::string& name = control.played;
        if (std::string why; !platform::read_text_stream(played, text, most, why))
            return fail("cannot read " + name + ": " + why, false);
        if (!app::parse_script(text, events, error, &control.header)) return fail(name + ": " + error, false);
        text = std::string();  // parsed: its memory goes back before play
        if (control.demo && !app::check_demo(control.header, control.header.lines, error))
            return fail(name + ": " + error, false);
        if (control.demo) {
            for (const auto& c : control.header.checks) control.checks.emplace_back(c.frame, c.sum);
            std::sort(control.checks.begin(), control.checks.end());
            control.checks.erase(std::unique(control.checks.begin(), control.checks.end()), control.checks.end());
            control.matched.assign(control.checks.size(), false);
        }
        control.header.checks = {};
        control.script = std::make_unique<app::script_player>(std::move(events), control.header.keyrepeat,
                                                               control.header.held);
        if (control.header.frames && !opts.frames) control.stop_after_ends = control.header.frames;
    }
    if (control.demo) {
        opts.skip_intro = true;  // a demo begins at the first play frame
        if (opts.timedemo) opts.fps = 0;
    }
    if (!app::distinct_files(opts, error)) return fail(error, false);
    if (!opts.trace.empty()) {
        control.trace = std::fopen(opts.trace.c_str(), "w");
        if (!control.trace) return fail("cannot write " + opts.trace + ": " + std::strerror(errno), false);
    }
    if (std::string why; !opts.record.empty() && !control.recorder.open(opts.record, why))
        return fail("cannot write " + opts.record + ": " + why, false);

    platform::WindowSettings window;
    window.fullscreen = opts.fullscreen;
    window.width = opts.window_w;
    window.height = opts.window_h;
    window.scaling = opts.scaling;
    if (!platform::init(opts.headless ? platform::Backend::headless : platform::Backend::sdl, window)) {
        control.recorder.finish(0);  // no demo file for a game that never ran
        return 1;
    }
    // The first time the game runs in a window, the player gets a settings file to edit.
    if (!settings.empty() && !have_settings && !app::write_default_settings(settings, error))
        std::fprintf(stderr, "zmarlo: %s\n", error.c_str());
    platform::set_frame_rate(opts.fps);
    if (control.script) {
        platform::set_poll_hook([] { control.script->at_poll(platform::milliseconds()); });
        platform::set_input_pending([] { return control.script->gives_more(); });
    }
    platform::set_data_dir(app::choose_data_dir(opts.data_dir, app::program_dir(), ZM_DATA_FROM_PROGRAM));
    // Nothing can be played without the map: say so before the text screens, not after them.
    if (const int code = app::map_missing(); code != 0) {
        if (!opts.data_dir.empty()) platform::runtime_error(code, "zmarlo.gmp");
        const std::string where = app::no_data_found(app::program_dir(), ZM_DATA_FROM_PROGRAM);
        platform::stop_with(code, "zmarlo: no game data found: " + where + " (run-time error " + std::to_string(code) +
                                      "); --data DIR names the game's folder");
    }
    if (opts.setup) {
        if (settings.empty()) return fail("--setup has no place for the settings file (HOME is not set)", false);
        // The sample of the volume plays unless the command line said --nosound.
        app::options asked;
        app::parse_options(argc, argv, asked, error);
        platform::set_voice_device(asked.nosound ? platform::VoiceDevice::none : platform::VoiceDevice::automatic);
        const app::options before = base;
        if (app::run_setup_screen(base, settings) == app::setup_end::quit) {
            control.recorder.finish(0);  // no demo of a game that never ran
            platform::halt(0);
        }
        if (!app::parse_options(argc, argv, opts, error, base)) return fail(error, true);
        // A new look for the window: it opens again as the player set it.
        if (base.fullscreen != before.fullscreen || base.window_w != before.window_w ||
            base.window_h != before.window_h || base.scaling != before.scaling) {
            window.fullscreen = opts.fullscreen;
            window.width = opts.window_w;
            window.height = opts.window_h;
            window.scaling = opts.scaling;
            platform::shutdown();
            if (!platform::init(platform::Backend::sdl, window)) {
                control.recorder.finish(0);
                return 1;
            }
        }
        platform::set_frame_rate(opts.fps);
        platform::set_voice_device(platform::VoiceDevice::automatic);
    }
    // The player's keys, pad and volume (the defaults when headless: scripts name the game's own keys).
    platform::set_bindings(opts.keys);
    platform::set_pad_settings(opts.pad);
    platform::set_device_volume(opts.volume);
    if (opts.nosound) platform::set_voice_device(platform::VoiceDevice::none);
    // A demo recorded elsewhere would run on another level and go its own way: say so instead.
    uint32_t map_crc = 0;
    const bool have_map = platform::file_crc32(platform::data_path("zmarlo.gmp"), map_crc);
    if (control.header.map && (!have_map || map_crc != *control.header.map)) {
        char why[160];
        std::snprintf(why, sizeof why, "line %d: recorded on another level (map %08x; the level here is %s)",
                      control.header.map_line, *control.header.map, have_map ? "different" : "missing");
        platform::shutdown();
        control.recorder.finish(0);
        return fail(played + ": " + why, false);
    }
    // The trace and the demo are complete however the run ends: this handler runs last.
    platform::add_exit_handler([] {
        control.finish();
        if (control.trace && std::fclose(control.trace) != 0 && control.trace_error == 0) control.trace_error = errno;
        control.trace = nullptr;
        // A closed pipe is the reader's choice (| head): the signal's exit code says enough.
        if (control.trace_error != 0 && control.trace_error != EPIPE) {
            std::fprintf(stderr, "zmarlo: cannot write the trace to %s: %s\n", control.opts.trace.c_str(),
                         std::strerror(control.trace_error));
            platform::fail_at_exit(1);
        }
        control.warn_unreached();
        if (control.opts.sound_stats) {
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
    if (control.script) control.script->play_starts();
    game::GETKEY();
    platform::halt(0);
}
