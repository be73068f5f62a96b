// The names of keys, alone and as an action's keys in the settings file: whatever is read names back to the
// same keys. The first byte chooses the action, the rest is the text.
#include <string>
#include <string_view>

#include "app/settings.h"
#include "app/settings_table.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int action = data[0] % platform::action_count;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    platform::BoundKey key, back;
    if (platform::key_from_name(text, key)) {
        const std::string name = platform::key_name(key);
        if (name.empty() || name.find(',') != std::string::npos) std::abort();
        if (!platform::key_from_name(name, back) || back != key) std::abort();
    }

    const app::named_setting* s =
        app::find_setting("key." + std::string(platform::action_info(action).setting));
    app::options opts, again;
    std::string why;
    if (!app::read_setting(*s, text, opts, why)) {
        if (why.empty()) std::abort();
        return 0;
    }
    const std::string written = app::setting_text(*s, opts);
    if (!app::read_setting(*s, written, again, why)) std::abort();
    if (again.keys[action] != opts.keys[action] || app::setting_text(*s, again) != written) std::abort();
    // The game's actions take their keys without Alt.
    for (const platform::BoundKey& k : opts.keys[action])
        if (k.alt && platform::action_info(action).game_byte != 0) std::abort();
    return 0;
}
