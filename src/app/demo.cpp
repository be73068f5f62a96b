#include "app/demo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/mods.h"
#include "app/options.h"
#include "platform/data_path.h"
#include "platform/files.h"
#include "platform/utf8_path.h"

namespace app {

namespace {

bool same(platform::KeyCode a, platform::KeyCode b) { return a.make == b.make && a.extended == b.extended; }

}  // namespace

std::vector<std::string_view> play_files() {
    std::vector<std::string_view> files;
    for (std::string_view file : game_files())
        if (file != "zmrlo.pcx" && file != "zmrlo.fls") files.push_back(file);
    return files;
}

std::vector<script_data> digest_play_files() {
    std::vector<script_data> data;
    for (std::string_view file : play_files()) {
        script_data d{std::string(file), std::nullopt, 0};
        if (uint32_t crc = 0; platform::file_crc32(platform::data_path(file), crc)) d.crc = crc;
        data.push_back(std::move(d));
    }
    return data;
}

bool check_demo_data(const script_header& h, const std::vector<script_data>& here, std::string& error) {
    const std::string with = h.mod.empty() ? "" : "recorded with the mod " + echoed(h.mod) + ", and ";
    for (const script_data& d : h.data) {
        const auto it = std::find_if(here.begin(), here.end(), [&](const script_data& x) { return x.file == d.file; });
        if (it == here.end()) continue;  // not a file play reads
        const std::optional<uint32_t> now = it->crc;
        if (now == d.crc) continue;
        error = "line " + std::to_string(d.line) + ": " + with + "its " + d.file +
                (!d.crc ? " was missing, but here there is one"
                 : !now ? " is missing here"
                        : (h.mod.empty() ? " differs from the one here" : " is not the one here"));
        return false;
    }
    return true;
}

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
    // Lines that contradict each other are refused before play, not blamed on the replay after it.
    const int64_t frames = *h.frames;
    const std::string at_frames = "line " + std::to_string(h.frames_line) + ": ";
    if (frames > most_demo_frames) {
        error = at_frames + "frames " + std::to_string(frames) + " is more than a demo can hold (" +
                std::to_string(most_demo_frames) + ")";
        return false;
    }
    // The frames line ends the demo: nothing is played after it.
    auto past_end = [&] {
        if (h.after_end_line != 0) {
            error = "line " + std::to_string(h.after_end_line) + ": an event after the demo's end (frames on line " +
                    std::to_string(h.frames_line) + ")";
            return true;
        }
        // A frame still open when the recording stopped is the last that can have events.
        if (h.last_frame > frames) {
            error = "line " + std::to_string(h.last_frame_line) + ": an event at frame " + std::to_string(h.last_frame) +
                    ", after the demo's end (frames " + std::to_string(frames) + ")";
            return true;
        }
        return false;
    };
    if (h.version < 2) return !past_end();  // no checks before version 2
    if (h.checks.empty()) {
        error = after_end + "the demo has no check line (a recording checks at least its last frame)";
        return false;
    }
    std::vector<script_check> by_frame = h.checks;
    std::stable_sort(by_frame.begin(), by_frame.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
    for (std::size_t i = 0; i < by_frame.size(); ++i) {
        const script_check& c = by_frame[i];
        const std::string at = "line " + std::to_string(c.line) + ": ";
        // A frame still open when the recording stopped (a pause began in it) leaves the last check one past
        // the count of frames that ended.
        if (c.frame > frames) {
            error = at + "a check at frame " + std::to_string(c.frame) + ", after the demo's end (frames " +
                    std::to_string(frames) + ")";
            return false;
        }
        if (i > 0 && by_frame[i - 1].frame == c.frame && by_frame[i - 1].sum != c.sum) {
            error = at + "a second check at frame " + std::to_string(c.frame) + " that differs from line " +
                    std::to_string(by_frame[i - 1].line);
            return false;
        }
    }
    // The recording checks every check_every frames and its last frame: a count far past its last check is
    // not what was recorded.
    if (const int64_t last = by_frame.back().frame; frames > last + check_every) {
        error = at_frames + "frames " + std::to_string(frames) + ", but the last check is at frame " +
                std::to_string(last) + " (a recording checks every " + std::to_string(check_every) + " frames)";
        return false;
    }
    return !past_end();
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
                           uint16_t joymaxct, const std::string& mod, const std::vector<script_data>& data) {
    if (!file_) return;
    wrote(std::fprintf(file_,
                       "# zmarlo demo: replay with zmarlo --playdemo FILE (or --script FILE)\n"
                       "version %d\nseed %u\nmap %08x\njoystick %d %d %d %d\nkeyrepeat off\n",
                       demo_version, seed, map, joydo, jcx, jcy, joymaxct));
    if (!mod.empty()) wrote(std::fprintf(file_, "mod %s\n", escaped_word(mod).c_str()));
    for (const script_data& d : data) {
        if (d.crc)
            wrote(std::fprintf(file_, "data %s %08x\n", d.file.c_str(), *d.crc));
        else
            wrote(std::fprintf(file_, "data %s missing\n", d.file.c_str()));
    }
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
    if (frame < 0) {
        // Before play only the keys held count, as the game's decoder holds them: it reads no prefix, so a grey
        // key and its keypad twin (E0 4D and 4D) are one key to it, held or let go by the last byte of either.
        // 00h is no key at all (the keyboard's overrun).
        const bool make = (byte & 0x80) == 0;
        std::erase_if(held_, [&](auto k) { return k.make == key.make; });
        if (make && key.make != 0) held_.push_back(key);
        return;
    }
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
