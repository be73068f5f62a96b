// A demo the game writes reads back the same: what a script or demo plays is recorded as the game records
// it, the recording is read and played again, and it sends the very same key bytes and stick readings in
// the very same frames, names the same level, stick and data, passes the demo's checks, and written once
// more is the same file.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/demo.h"
#include "app/script.h"
#include "fuzz_support.h"
#include "platform/game_port.h"
#include "platform/keys.h"

namespace {

// More would only make each run slow.
constexpr int64_t most_frames = 2500;

struct played_frame {
    std::vector<uint8_t> bytes;
    platform::GamePortStick sticks[2];
};
std::vector<uint8_t>* taking = nullptr;
void take(uint8_t b) { taking->push_back(b); }

bool same_stick(const platform::GamePortStick& a, const platform::GamePortStick& b) {
    return a.connected == b.connected && a.x == b.x && a.y == b.y && a.button1 == b.button1 && a.button2 == b.button2;
}

std::vector<played_frame> play(std::vector<app::script_event> events, const app::script_header& h, int64_t frames) {
    platform::release_scripted_game_port();
    platform::install_key_decoder(take);
    app::script_player player(std::move(events), h.keyrepeat, h.held);
    std::vector<played_frame> out(static_cast<std::size_t>(frames));
    for (int64_t f = 0; f < frames; ++f) {
        played_frame& p = out[static_cast<std::size_t>(f)];
        taking = &p.bytes;
        player.start_frame(f);
        for (int n = 1; n <= 2; ++n) p.sticks[n - 1] = platform::read_game_port(n);
    }
    platform::remove_key_decoder();
    platform::release_scripted_game_port();
    return out;
}

// The demo the game writes of that play.
std::string record(const app::script_header& h, const std::vector<played_frame>& played) {
    const std::string path = zm_fuzz::folder() + "/d.dem";
    app::demo_recorder rec;
    if (!rec.open(path)) std::abort();
    rec.header(h.seed.value_or(0), h.map.value_or(0), h.joydo, h.jcx, h.jcy, h.joystick_set ? h.joymaxct : 5000,
               h.mod, h.data);
    rec.play_begins();
    for (std::size_t f = 0; f < played.size(); ++f) {
        const auto frame = static_cast<int64_t>(f);
        for (uint8_t b : played[f].bytes) rec.key_byte(frame, b);
        for (int n = 1; n <= 2; ++n) rec.stick(frame, n, played[f].sticks[n - 1]);
        rec.frame_ended(frame, static_cast<uint32_t>(f * 2654435761u));
    }
    std::string why;
    if (!rec.finish(static_cast<int64_t>(played.size()), why)) std::abort();
    std::string text;
    if (!platform::read_whole_file(path, text)) std::abort();
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    zm_fuzz::start();
    std::vector<app::script_event> events;
    app::script_header h;
    std::string error;
    if (!app::parse_script(std::string_view(reinterpret_cast<const char*>(data), size), events, error, &h)) return 0;
    // What a recording holds: frame events (a quit ends the run).
    std::erase_if(events, [](const app::script_event& e) { return e.timed || e.action == app::key_action::quit; });
    int64_t frames = h.frames.value_or(1);
    for (const auto& e : events) frames = std::max(frames, e.frame + 1);
    if (frames > most_frames) return 0;
    if (h.joystick_set && h.joydo == 0 && (h.jcx != 0 || h.jcy != 0)) return 0;  // not a stick the game keeps

    const std::vector<played_frame> first = play(events, h, frames);
    const std::string written = record(h, first);
    std::vector<app::script_event> read;
    app::script_header back;
    if (!app::parse_script(written, read, error, &back)) std::abort();
    if (!app::check_demo(back, back.lines, error)) std::abort();
    if (back.seed != h.seed.value_or(0) || back.map != h.map.value_or(0) || back.mod != h.mod ||
        back.data.size() != h.data.size() || back.frames != frames || back.keyrepeat)
        std::abort();
    for (std::size_t i = 0; i < h.data.size(); ++i)
        if (back.data[i].file != h.data[i].file || back.data[i].crc != h.data[i].crc) std::abort();
    if (h.joystick_set && (back.joydo != h.joydo || back.jcx != h.jcx || back.jcy != h.jcy || back.joymaxct != h.joymaxct))
        std::abort();

    const std::vector<played_frame> again = play(read, back, frames);
    for (std::size_t f = 0; f < first.size(); ++f) {
        if (first[f].bytes != again[f].bytes) std::abort();
        for (int n = 0; n < 2; ++n)
            if (!same_stick(first[f].sticks[n], again[f].sticks[n])) std::abort();
    }
    if (record(back, again) != written) std::abort();
    return 0;
}
