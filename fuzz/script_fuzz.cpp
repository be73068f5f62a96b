// Scripts and demos through the script reader and the demo's checks: any text is read or refused with its
// line, and what is read is in the order the player plays it.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/demo.h"
#include "app/script.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<app::script_event> events;
    app::script_header header;
    std::string error;
    if (!app::parse_script(text, events, error, &header)) {
        if (!error.starts_with("line ")) std::abort();
        return 0;
    }
    // Frame events first, in frame order, then the timed ones in time order.
    const auto before = [](const app::script_event& a, const app::script_event& b) {
        return a.timed != b.timed ? !a.timed : a.frame < b.frame;
    };
    if (!std::is_sorted(events.begin(), events.end(), before)) std::abort();
    if (std::any_of(events.begin(), events.end(), [](const auto& e) { return e.action == app::key_action::check; }))
        std::abort();
    if (header.version != 0 && !app::check_demo(header, header.lines, error) && !error.starts_with("line "))
        std::abort();
    return 0;
}
