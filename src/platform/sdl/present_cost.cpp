/*
 * Measures what showing pictures costs the CPU by bracketing each one with picture_begins and
 * picture_ends, called in that order. The first settle pictures are only counted. At the next
 * start the process, game-thread and wall clocks are recorded. From then on, the game thread's
 * time inside each picture is summed. Once enough pictures are counted, the totals go to
 * presenting_too_dear, and the verdict reached ends the watching.
 */
#include "platform/sdl/present_cost.h"

#include <chrono>

#include "platform/sdl/sdl_home.h"

namespace platform {

namespace {

double wall_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool presenting_too_dear(const PresentCostSample& s) {
    if (s.pictures <= 0 || s.process < 0 || s.game < 0 || s.presenting < 0) return false;
    // 0.25 / 35 is about 7.1 ms per picture.
    constexpr double quarter_frame = 0.25 / 35;
    const double own = s.game - s.presenting;  // the game's work outside showing its pictures
    const double showing = s.process - own;    // all the rest, the renderer's threads included
    // Example: over 60 pictures with process 1.2 s, game 0.5 s and presenting 0.4 s, own is 0.1
    // and showing is 1.1. That is 18 ms a picture, above 7.1 ms, and above own, so it is too dear.
    return showing / s.pictures > quarter_frame && showing > own;
}

void PresentCostWatch::picture_begins() {
    if (!watching()) return;
    const double game = thread_cpu_seconds();
    if (game < 0) {
        stop();  // nothing to measure with
        return;
    }
    if (seen_ == settle) {
        process0_ = process_cpu_seconds();
        game0_ = game;
        wall0_ = wall_seconds();
    }
    began_ = game;
}

bool PresentCostWatch::picture_ends() {
    if (!watching() || ++seen_ <= settle) return false;
    const double game = thread_cpu_seconds();
    sample_.presenting += game - began_;
    ++sample_.pictures;
    // Goes on until 60 pictures, or stops earlier once at least 10 are counted and 2 wall seconds
    // have passed since the baseline. For example, 12 pictures in 2.5 s give a verdict.
    if (sample_.pictures < measured && (sample_.pictures < least || wall_seconds() - wall0_ < most_seconds))
        return false;
    sample_.process = process_cpu_seconds() - process0_;
    sample_.game = game - game0_;
    verdict_ = presenting_too_dear(sample_) ? Verdict::too_dear : Verdict::cheap;
    return verdict_ == Verdict::too_dear;
}

}  // namespace platform
