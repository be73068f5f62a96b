#include "app/demo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/utf8_path.h"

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

bool demo_recorder::open(const std::string& path, std::string& why) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) why = std::strerror(errno);
    path_ = path;
    header_written_ = false;
    error_ = 0;
    last_frame_ = -1;
    last_checked_ = false;
    held_.clear();
    prefix_ = false;
    return file_ != nullptr;
}

void demo_recorder::wrote(int result) {
    if (result < 0 && error_ == 0) error_ = errno ? errno : EIO;
}

void demo_recorder::header(uint32_t seed, uint32_t map, uint8_t joydo, int16_t jcx, int16_t jcy,
                           uint16_t joymaxct) {
    if (!file_) return;
    wrote(std::fprintf(file_,
                       "# zmarlo demo: replay with zmarlo --playdemo FILE (or --script FILE)\n"
                       "version %d\nseed %u\nmap %08x\njoystick %d %d %d %d\nkeyrepeat off\n",
                       demo_version, seed, map, joydo, jcx, jcy, joymaxct));
    header_written_ = true;
}

void demo_recorder::play_begins() {
    if (!file_ || held_.empty()) return;
    std::string keys = "held";
    for (auto key : held_) {
        std::string name = key_name(key);
        if (name.empty()) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02x", key.make);
            name = hex;
        }
        keys += " " + name;
    }
    wrote(std::fprintf(file_, "%s\n", keys.c_str()));
}

void demo_recorder::frame_ended(int64_t frame, uint32_t sum) {
    if (!file_) return;
    last_frame_ = frame;
    last_sum_ = sum;
    last_checked_ = frame % check_every == 0;
    if (last_checked_) {
        char check[32];
        std::snprintf(check, sizeof check, "check %08x", sum);
        line(frame, check);
    }
    if (std::fflush(file_) != 0) wrote(-1);
}

void demo_recorder::line(int64_t frame, const std::string& what) {
    if (file_ && frame >= 0) wrote(std::fprintf(file_, "%lld %s\n", static_cast<long long>(frame), what.c_str()));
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
    // Keys without a name are held too, for the keys held when play begins; their bytes go as they came.
    if (make && !is_held) held_.push_back(key);
    if (!make) std::erase_if(held_, [&](auto k) { return same(k, key); });
    if (!name.empty() && make) {
        line(frame, (is_held ? "repeat " : "down ") + name);
    } else if (!name.empty() && is_held) {
        line(frame, "up " + name);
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

bool demo_recorder::finish(int64_t frames, std::string& why) {
    if (!file_) return true;
    if (prefix_) {
        char hex[32];
        std::snprintf(hex, sizeof hex, "byte %02x", 0xE0);
        line(prefix_frame_, hex);
        prefix_ = false;
    }
    if (last_frame_ >= 0 && !last_checked_) {
        char check[32];
        std::snprintf(check, sizeof check, "check %08x", last_sum_);
        line(last_frame_, check);
    }
    if (frames > 0) wrote(std::fprintf(file_, "frames %lld\n", static_cast<long long>(frames)));
    if (std::fclose(file_) != 0) wrote(-1);
    file_ = nullptr;
    if (!header_written_ || frames <= 0) {
        // Nothing to replay: no file is better than one that is refused.
        std::error_code ec;
        std::filesystem::remove(platform::fs_path(path_), ec);
        why = "no frame was played";
        return false;
    }
    if (error_ != 0) {
        why = std::strerror(error_);
        return false;
    }
    return true;
}

}  // namespace app
