#include "app/demo.h"

#include <algorithm>

namespace app {

namespace {

bool same(platform::KeyCode a, platform::KeyCode b) { return a.make == b.make && a.extended == b.extended; }

}  // namespace

bool check_demo(const script_header& h, int lines, std::string& error) {
    const std::string after_end = "line " + std::to_string(lines + 1) + ": ";
    if (h.version == 0) {
        error = "line 1: not a demo (no 'version' line)";
        return false;
    }
    if (!h.seed || !h.map || !h.joystick_set) {
        error = after_end + "the demo has no " + std::string(!h.seed ? "seed" : !h.map ? "map" : "joystick") + " line";
        return false;
    }
    if (!h.frames) {
        error = after_end + "the demo has no 'frames' line (cut short?)";
        return false;
    }
    return true;
}

bool demo_recorder::open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void demo_recorder::header(uint32_t seed, uint32_t map, uint8_t joydo, int16_t jcx, int16_t jcy,
                           uint16_t joymaxct) {
    if (!file_) return;
    std::fprintf(file_,
                 "# zmarlo demo: replay with zmarlo --playdemo FILE (or --script FILE)\n"
                 "version %d\nseed %u\nmap %08x\njoystick %d %d %d %d\nkeyrepeat off\n",
                 demo_version, seed, map, joydo, jcx, jcy, joymaxct);
}

void demo_recorder::line(int64_t frame, const std::string& what) {
    if (file_) std::fprintf(file_, "%lld %s\n", static_cast<long long>(frame), what.c_str());
}

void demo_recorder::key_byte(int64_t frame, uint8_t byte) {
    auto raw = [&](int64_t f, uint8_t b) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "byte %02x", b);
        line(f, hex);
    };
    // A prefix not followed in its own frame by a key stands alone.
    if (prefix_ && (byte == 0xE0 || frame != prefix_frame_)) {
        raw(prefix_frame_, 0xE0);
        prefix_ = false;
    }
    if (byte == 0xE0) {
        prefix_ = true;
        prefix_frame_ = frame;
        return;
    }
    const bool extended = prefix_;
    prefix_ = false;
    const platform::KeyCode key{static_cast<uint8_t>(byte & 0x7F), extended};
    const std::string name = key_name(key);
    const bool is_held = std::any_of(held_.begin(), held_.end(), [&](auto k) { return same(k, key); });
    const bool make = (byte & 0x80) == 0;
    if (!name.empty() && make) {
        line(frame, (is_held ? "repeat " : "down ") + name);
        if (!is_held) held_.push_back(key);
    } else if (!name.empty() && is_held) {
        line(frame, "up " + name);
        std::erase_if(held_, [&](auto k) { return same(k, key); });
    } else {
        // No name, or the release of a key pressed before the demo began: the bytes as they came.
        if (extended) raw(frame, 0xE0);
        raw(frame, byte);
    }
}

void demo_recorder::stick(int64_t frame, int n, const platform::GamePortStick& s) {
    if (n < 1 || n > 2) return;
    platform::GamePortStick& was = sticks_[n];
    const std::string stick = std::to_string(n);
    if (!s.connected) {
        if (was.connected) line(frame, "stick " + stick + " off");
        was = {};
        return;
    }
    if (!was.connected || s.x != was.x || s.y != was.y)
        line(frame, "stick " + stick + " " + std::to_string(s.x) + " " + std::to_string(s.y));
    if (s.button1 != was.button1) line(frame, "button " + stick + " 1 " + (s.button1 ? "down" : "up"));
    if (s.button2 != was.button2) line(frame, "button " + stick + " 2 " + (s.button2 ? "down" : "up"));
    was = s;
}

void demo_recorder::finish(int64_t frames) {
    if (!file_) return;
    if (prefix_) {
        char hex[32];
        std::snprintf(hex, sizeof hex, "byte %02x", 0xE0);
        line(prefix_frame_, hex);
        prefix_ = false;
    }
    std::fprintf(file_, "frames %lld\n", static_cast<long long>(frames));
    std::fclose(file_);
    file_ = nullptr;
}

}  // namespace app
