// Idle: every wait of the game polls the host through here, and a poll is where key bytes and ends arrive.
#include "platform/platform.h"

namespace platform {

namespace {

std::function<void()> poll_hook;
std::function<bool()> input_pending;

}  // namespace

void set_poll_hook(std::function<void()> hook) { poll_hook = std::move(hook); }

void poll() {
    if (System* backend = detail::backend()) backend->pump_events();
    if (poll_hook) poll_hook();
    // A press whose release came in with it ends this poll's bytes: given both at once, a wait for a
    // character would never see the key. The release and what follows it wait for the next poll.
    if (!detail::key_bytes_held()) deliver_key_bytes_of_a_poll();
    detail::end_if_asked();
}

void idle() {
    poll();
    detail::sleep_until_us(detail::now_us() + 1000);
}

void set_input_pending(std::function<bool()> pending) { input_pending = std::move(pending); }

void wait_for_input() {
    if (is_headless() && !detail::key_bytes_queued()) {
        const bool scripted = poll_hook != nullptr;
        if (!(input_pending ? input_pending() : scripted))
            stop_with(2, scripted ? "zmarlo: the game waits for a key or a button, and the script has no more to give "
                                    "(only its timed events, @MS, reach the waits before play)"
                                  : "zmarlo: the game waits for a key or a button, and a headless run without a "
                                    "script has none to give (--skip-intro leaves the text screens out)");
    }
    idle();
}

}  // namespace platform
