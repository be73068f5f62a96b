// ZMARLO: the game's main program.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/frame.h"
#include "game/options.h"
#include "game/screen.h"
#include "game/script.h"
#include "game/setup.h"
#include "platform/platform.h"

namespace {

// Exit status 2 marks a bad command line, script or trace file, apart from the 1 of a failed
// platform init.
int fail(const std::string& message, bool show_usage) {
    std::fprintf(stderr, "zmarlo: %s\n", message.c_str());
    if (show_usage) std::fputs(game::usage(), stderr);
    return 2;
}

// Scripted input, the trace and the screenshots, all keyed to the frame count.
struct run_control {
    game::options opts;
    std::unique_ptr<game::script_player> script;
    std::FILE* trace = nullptr;
    int64_t frames_begun = 0;
    std::vector<int64_t> open_frames;  // a game frame stays open while its pause frames run
    int64_t frames_ended = 0;

    // Screenshots asked for frames the run never finished.
    void warn_unreached() const {
        for (const auto& shot : opts.screenshots) {
            if (!shot.taken)
                platform::warn("no screenshot " + shot.file + ": frame " + std::to_string(shot.frame) +
                               " was never reached (the run ended after " + std::to_string(frames_ended) +
                               " frames)");
        }
    }

    void begin() {
        // Frame numbers start at 0 in the order frames begin; a pause frame begun inside a game
        // frame takes the next number.
        const int64_t frame = frames_begun++;
        open_frames.push_back(frame);
        if (script) script->start_frame(frame);
    }

    bool end() {
        // Ends the most recently begun open frame, so each end must follow its begin, with pause
        // frames nested inside their game frame.
        const int64_t frame = open_frames.back();
        open_frames.pop_back();
        ++frames_ended;
        if (trace) {
            const std::string line = game::trace_line(frame);
            std::fprintf(trace, "%s\n", line.c_str());
        }
        for (auto& shot : opts.screenshots) {
            // Every screenshot asked for this frame is written here, after the frame has been
            // presented.
            if (shot.frame != frame) continue;
            shot.taken = true;
            if (!platform::save_screenshot(shot.file))
                std::fprintf(stderr, "zmarlo: cannot write %s\n", shot.file.c_str());
        }
        // With a frame limit of 100, the end of frame 99 finds frames_begun at 100 and returns
        // true.
        return opts.frames && frames_begun >= *opts.frames;
    }
};

run_control control;

}  // namespace

int main(int argc, char** argv) {
    game::options& opts = control.opts;
    std::string error;
    if (!game::parse_options(argc, argv, opts, error)) return fail(error, true);
    if (opts.help) {
        std::fputs(game::usage(), stdout);
        return 0;
    }

    std::vector<game::script_event> events;
    if (!opts.script.empty()) {
        std::string text;
        // The script is read and parsed before platform::init, so a bad script fails before the
        // platform starts.
        if (!platform::read_whole_file(opts.script, text)) return fail("cannot read " + opts.script, false);
        if (!game::parse_script(text, events, error)) return fail(opts.script + ": " + error, false);
        control.script = std::make_unique<game::script_player>(std::move(events));
    }
    if (!opts.trace.empty()) {
        control.trace = std::fopen(opts.trace.c_str(), "w");
        if (!control.trace) return fail("cannot write " + opts.trace, false);
    }

    if (!platform::init(opts.headless ? platform::Backend::headless : platform::Backend::sdl)) return 1;
    platform::set_frame_rate(opts.fps);
    // While a script runs, every poll of input hands it the current millisecond count.
    if (control.script) platform::set_poll_hook([] { control.script->at_poll(platform::milliseconds()); });
    platform::set_data_dir(opts.data_dir);
    if (opts.nosound) platform::set_voice_device(platform::VoiceDevice::none);
    // The trace is complete however the run ends: this handler runs last.
    platform::add_exit_handler([] {
        if (control.trace) std::fclose(control.trace);
        // Cleared so that an end() after this point writes no trace line to a closed file.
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
    // Set before any module runs, so every frame the game runs is counted, traced and scripted.
    game::FRAMEHOOKS.begin = [] { control.begin(); };
    game::FRAMEHOOKS.end = [] { return control.end(); };

    game::INIT_MODULES();
    game::SETUP();
    game::SETPARMS();
    game::PRINTSCORE();
    game::GETKEY();
    // GETKEY returns on Escape or at the frame limit; halt(0) then ends through the exit handlers,
    // where the trace is closed.
    platform::halt(0);
}
