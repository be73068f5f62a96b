// Idle: every wait of the game polls the host through here, and a poll is where key bytes and ends arrive.
#include "platform/platform.h"

namespace platform {

namespace {

std::function<void()> poll_hook;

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

}  // namespace platform
