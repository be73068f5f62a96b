// The headless backend: no window, no sound. Tests, benchmarks and scripted runs draw into page 1 and
// read it back; time is virtual, so nothing sleeps.
#include "platform/backends.h"

namespace platform {

namespace {

class HeadlessSystem final : public System {
public:
    void show_graphics(const uint8_t*, const uint8_t*) override {}
    void show_text(const uint16_t*, int, int) override {}
    void pump_events() override {}
    bool headless() const override { return true; }
};

}  // namespace

std::unique_ptr<System> make_headless_system() { return std::make_unique<HeadlessSystem>(); }

}  // namespace platform
