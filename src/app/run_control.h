// What a run does around the game's frames: the script's or demo's keys, the demo's checks, the trace, the
// screenshots and the recording, all keyed to the frame count.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/demo.h"
#include "app/options.h"
#include "app/script.h"

namespace app {

// A demo's checks of the game's state, by frame (each frame once). A replay that goes another way than its
// recording parts from it at the first check that differs.
class replay_checks {
public:
    void load(const std::vector<script_check>& checks);
    void clear();
    bool at(int64_t frame) const;  // a check waits at the end of this frame
    // False when the frame's check differs from sum; true when it matched or the frame has none.
    bool agrees(int64_t frame, uint32_t sum);
    int64_t matched_at() const { return matched_at_; }  // the last frame that matched; -1 for none
    // The first check the replay never matched (it ended before it); none when every one did.
    std::optional<int64_t> first_missed() const;

private:
    using check = std::pair<int64_t, uint32_t>;
    std::vector<check>::const_iterator find(int64_t frame) const;
    std::vector<check> checks_;
    std::vector<bool> matched_;
    int64_t matched_at_ = -1;
};

struct run_control {
    options opts;
    std::unique_ptr<script_player> script;
    script_header header;  // of the script or demo played
    bool demo = false;     // playing a demo: the keyboard and stick of this machine are not asked
    std::string played;    // the script or demo as messages name it
    demo_recorder recorder;
    std::FILE* trace = nullptr;
    int trace_error = 0;  // errno of the first trace line that could not be written
    replay_checks checks;
    int64_t frames_begun = 0;
    int64_t frames_ended = 0;
    std::optional<int64_t> stop_after_ends;  // a demo ends where its recording did
    std::vector<int64_t> open_frames;        // a game frame stays open while its pause frames run
    std::chrono::steady_clock::time_point first_frame;

    // Reads the script (or the demo) at path, "-" for standard input; false with the message when it cannot
    // be played.
    bool open_played(const std::string& path, bool is_demo, std::string& error);
    // Opens the trace and the demo to record, as opts names them; false with the message when one cannot.
    bool open_outputs(std::string& error);

    // The game's frame hooks: a frame begins; a frame ends, true when the run ends with it.
    void begin();
    bool end();
    // The last word of a run, however it ends: the demo's length, the missed checks, the time demo's speed,
    // the trace closed, the screenshots never taken.
    void finish();

private:
    void first_play_frame();
    void check(int64_t frame, uint32_t sum);
    void close_trace();
    void warn_unreached() const;
};

}  // namespace app
