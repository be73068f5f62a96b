// What a run does around the game's frames: scripted keys, the demo's checks, the trace, the screenshots and
// the recording.
#include "app/run_control.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/trace.h"
#include "platform/platform.h"

namespace app {

// Sorts the checks by frame, then by sum, and removes exact duplicate pairs, so find can
// binary-search. matched_ is rebuilt with one false flag per remaining check, and matched_at_ is
// reset.
void replay_checks::load(const std::vector<script_check>& checks) {
    checks_.clear();
    for (const auto& c : checks) checks_.emplace_back(c.frame, c.sum);
    std::sort(checks_.begin(), checks_.end());
    checks_.erase(std::unique(checks_.begin(), checks_.end()), checks_.end());
    matched_.assign(checks_.size(), false);
    matched_at_ = -1;
}

// With both vectors empty, at() and agrees() find nothing and first_missed() reports none.
// matched_at_ is kept.
void replay_checks::clear() {
    checks_.clear();
    matched_.clear();
}

std::vector<replay_checks::check>::const_iterator replay_checks::find(int64_t frame) const {
    // A sum of 0 sorts first among its frame's pairs, so lower_bound lands on the frame's first
    // pair. The hit is then confirmed by frame alone.
    const auto at = std::lower_bound(checks_.begin(), checks_.end(), check{frame, 0});
    return at != checks_.end() && at->first == frame ? at : checks_.end();
}

bool replay_checks::at(int64_t frame) const { return find(frame) != checks_.end(); }

// A frame with no check agrees. A mismatch changes nothing, so matched_at_ stays at the last good
// frame for the error message.
bool replay_checks::agrees(int64_t frame, uint32_t sum) {
    const auto at = find(frame);
    if (at == checks_.end()) return true;
    if (at->second != sum) return false;
    matched_at_ = frame;
    matched_[static_cast<std::size_t>(at - checks_.begin())] = true;
    return true;
}

// Checks are in frame order, so the first false flag belongs to the earliest check never matched.
std::optional<int64_t> replay_checks::first_missed() const {
    const auto missed = std::find(matched_.begin(), matched_.end(), false);
    if (missed == matched_.end()) return std::nullopt;
    return checks_[static_cast<std::size_t>(missed - matched_.begin())].first;
}

bool run_control::open_played(const std::string& path, bool is_demo, std::string& error) {
    demo = is_demo;
    std::string text;
    std::vector<script_event> events;
    // Scripts and demos are text: a long demo is a few megabytes an hour.
    constexpr std::size_t most = std::size_t{256} << 20;
    // From a file, a pipe or standard input ("-").
    played = path == "-" ? "standard input" : path;
    // Reads the whole text at once, capped at 256 << 20 bytes, that is 256 MiB.
    if (std::string why; !platform::read_text_stream(path, text, most, why)) {
        error = "cannot read " + played + ": " + why;
        return false;
    }
    if (!parse_script(text, events, error, &header)) {
        error = played + ": " + error;
        return false;
    }
    text = std::string();  // parsed: its memory goes back before play
    if (demo && !check_demo(header, header.lines, error)) {
        error = played + ": " + error;
        return false;
    }
    if (demo) checks.load(header.checks);
    // The checks now live in checks, so the header's copy is emptied.
    header.checks = {};
    script = std::make_unique<script_player>(std::move(events), header.keyrepeat, header.held);
    // A demo's own frame count ends the replay only when --frames was not given.
    if (header.frames && !opts.frames) stop_after_ends = header.frames;
    return true;
}

bool run_control::open_outputs(std::string& error) {
    if (!opts.trace.empty()) {
        trace = std::fopen(opts.trace.c_str(), "w");
        if (!trace) {
            error = "cannot write " + opts.trace + ": " + std::strerror(errno);
            return false;
        }
    }
    if (std::string why; !opts.record.empty() && !recorder.open(opts.record, why)) {
        error = "cannot write " + opts.record + ": " + why;
        return false;
    }
    return true;
}

void run_control::begin() {
    // Frames are numbered from 0 in the order they begin. The number is pushed so end() pops the
    // innermost open frame even when frames nest.
    const int64_t frame = frames_begun++;
    open_frames.push_back(frame);
    if (frame == 0) first_play_frame();
    // During a demo, key bytes from this machine are discarded each frame, so only the demo's keys
    // reach the game.
    if (demo) platform::discard_key_bytes();
    // The keys of the frame reach the game all at once at its start.
    if (script) script->start_frame(frame);
    else platform::deliver_key_bytes_of_a_poll();
}

// Starts the clock the time demo reports from. When recording, it hooks key bytes and stick
// readings so each is filed under the innermost frame open when it arrives.
void run_control::first_play_frame() {
    first_frame = std::chrono::steady_clock::now();
    platform::hold_key_bytes(true);
    if (recorder.is_open()) {
        recorder.play_begins();
        platform::set_key_observer([this](uint8_t b) { recorder.key_byte(open_frames.back(), b); });
        platform::set_game_port_observer(
            [this](int n, const platform::GamePortStick& s) { recorder.stick(open_frames.back(), n, s); });
    }
}

bool run_control::end() {
    const int64_t frame = open_frames.back();
    open_frames.pop_back();
    ++frames_ended;
    if (trace) {
        const std::string line = trace_line(frame);
        // Only the first failure's errno is kept, or EIO when fprintf left errno at 0. close_trace
        // reports it.
        if (std::fprintf(trace, "%s\n", line.c_str()) < 0 && trace_error == 0) trace_error = errno ? errno : EIO;
    }
    for (auto& shot : opts.screenshots) {
        if (shot.frame != frame) continue;
        shot.taken = true;
        // errno is zeroed so that a leftover value is not blamed when the picture fails without
        // setting it.
        errno = 0;
        if (!platform::save_screenshot(shot.file)) {
            std::fprintf(stderr, "zmarlo: cannot write %s: %s\n", shot.file.c_str(),
                         errno ? std::strerror(errno) : "the picture could not be made");
            platform::fail_at_exit(1);
        }
    }
    // The state checksum is computed only when a demo is being recorded or a check waits at this
    // frame.
    if (recorder.is_open() || checks.at(frame)) {
        const uint32_t sum = state_checksum(frame);
        recorder.frame_ended(frame, sum);
        check(frame, sum);
    }
    // stop_after_ends counts frames ended, while --frames counts frames begun. With --frames 100,
    // the run ends at the end() that follows the 100th begin().
    if (stop_after_ends && frames_ended >= *stop_after_ends) return true;
    return opts.frames && frames_begun >= *opts.frames;
}

// Frames end in the order they end (a frame that paused ends after its pause frames), so a check is looked up
// by frame.
void run_control::check(int64_t frame, uint32_t sum) {
    if (checks.agrees(frame, sum)) return;
    // stdout is flushed first so that lines printed earlier come before this message when both
    // streams share one terminal or file.
    std::fflush(stdout);
    const int64_t matched_at = checks.matched_at();
    std::fprintf(stderr, "zmarlo: %s: the replay parted from the recording by frame %lld (%s)\n", played.c_str(),
                 static_cast<long long>(frame),
                 matched_at < 0 ? "no check matched before"
                                : ("it matched at frame " + std::to_string(matched_at)).c_str());
    // Clearing keeps finish from also reporting a missed check for the same replay.
    checks.clear();
    platform::halt(1);
}

void run_control::finish() {
    platform::set_key_observer({});
    platform::set_game_port_observer({});
    if (std::string why; !recorder.finish(frames_ended, why)) {
        std::fprintf(stderr, "zmarlo: no demo written to %s: %s\n", opts.record.c_str(), why.c_str());
        platform::fail_at_exit(1);
    }
    // A replay that ended before the recording's last check did not play what was recorded.
    if (const auto missed = checks.first_missed(); missed && !opts.frames) {
        std::fprintf(stderr, "zmarlo: %s: the replay ended after %lld frames, before the recording's check at "
                     "frame %lld\n", played.c_str(), static_cast<long long>(frames_ended),
                     static_cast<long long>(*missed));
        platform::fail_at_exit(1);
    }
    // frames_begun > 0 ensures first_frame was set. Timing starts at the first play frame, so the
    // intro is left out. A zero duration reports 0 frames a second instead of dividing by zero.
    if (opts.timedemo && frames_begun > 0) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - first_frame).count();
        std::printf("%lld frames, %.3f seconds, %.1f frames a second\n", static_cast<long long>(frames_ended),
                    seconds, seconds > 0 ? frames_ended / seconds : 0.0);
        std::fflush(stdout);
    }
    close_trace();
    warn_unreached();
}

void run_control::close_trace() {
    // fclose's errno is kept only when no earlier line failed.
    if (trace && std::fclose(trace) != 0 && trace_error == 0) trace_error = errno;
    trace = nullptr;
    // A closed pipe is the reader's choice (| head): the signal's exit code says enough.
    if (trace_error != 0 && trace_error != EPIPE) {
        std::fprintf(stderr, "zmarlo: cannot write the trace to %s: %s\n", opts.trace.c_str(),
                     std::strerror(trace_error));
        platform::fail_at_exit(1);
    }
}

// Screenshots asked for frames the run never finished.
void run_control::warn_unreached() const {
    for (const auto& shot : opts.screenshots) {
        if (!shot.taken)
            platform::warn("no screenshot " + shot.file + ": frame " + std::to_string(shot.frame) +
                           " was never reached (the run ended after " + std::to_string(frames_ended) +
                           " frames)");
    }
}

}  // namespace app
