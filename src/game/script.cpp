#include "game/script.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "game/objects.h"
#include "game/state.h"

namespace game {

namespace {

bool same(platform::KeyCode a, platform::KeyCode b) { return a.make == b.make && a.extended == b.extended; }

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

void send(platform::KeyCode key, bool make) {
    if (key.extended) platform::feed_key_byte(0xE0);
    platform::feed_key_byte(make ? key.make : static_cast<uint8_t>(key.make | 0x80));
}

}  // namespace

bool parse_script(std::string_view text, std::vector<script_event>& events, std::string& error) {
    events.clear();
    int line_number = 0;
    while (!text.empty()) {
        ++line_number;
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const auto w = words(line);
        if (w.empty()) continue;
        const std::string where = "line " + std::to_string(line_number) + ": ";
        if (w.size() != 3) {
            error = where + "expected FRAME down|up|tap KEY";
            return false;
        }
        script_event e;
        auto [p, ec] = std::from_chars(w[0].data(), w[0].data() + w[0].size(), e.frame);
        if (ec != std::errc() || p != w[0].data() + w[0].size() || e.frame < 0) {
            error = where + "bad frame number '" + std::string(w[0]) + "'";
            return false;
        }
        if (w[1] == "down") {
            e.action = key_action::down;
        } else if (w[1] == "up") {
            e.action = key_action::up;
        } else if (w[1] == "tap") {
            e.action = key_action::tap;
        } else {
            error = where + "unknown action '" + std::string(w[1]) + "' (down, up or tap)";
            return false;
        }
        e.key = platform::key_by_name(w[2]);
        if (e.key.make == 0) {
            error = where + "unknown key '" + std::string(w[2]) + "'";
            return false;
        }
        events.push_back(e);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const script_event& a, const script_event& b) { return a.frame < b.frame; });
    return true;
}

script_player::script_player(std::vector<script_event> events) : events_(std::move(events)) {}

bool script_player::held(platform::KeyCode key) const {
    return std::any_of(held_.begin(), held_.end(), [&](auto k) { return same(k, key); });
}

void script_player::press(platform::KeyCode key) {
    send(key, true);
    if (!held(key)) held_.push_back(key);
    repeating_ = key;
}

void script_player::release(platform::KeyCode key) {
    if (!held(key)) return;  // a key that is up sends nothing
    send(key, false);
    std::erase_if(held_, [&](auto k) { return same(k, key); });
    if (same(repeating_, key)) repeating_ = {};
}

void script_player::start_frame(int64_t frame) {
    for (auto key : tapped_) release(key);
    tapped_.clear();
    // The keyboard's own repeat of the key still held since an earlier frame.
    if (repeating_.make != 0 && held(repeating_)) send(repeating_, true);
    // Events of frames already gone by (a script can name a frame inside a pause that never came) are
    // played at the first frame that comes.
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        const script_event& e = events_[next_++];
        switch (e.action) {
            case key_action::down: press(e.key); break;
            case key_action::up: release(e.key); break;
            case key_action::tap:
                press(e.key);
                tapped_.push_back(e.key);
                break;
        }
    }
    platform::deliver_key_bytes();
}

std::string trace_line(int64_t frame) {
    const DATA1& p = PLAYER;
    char buffer[512];
    std::snprintf(buffer, sizeof buffer,
                  "frame=%lld VX=%d VY=%d VDX=%d VDY=%d FLIP=%d DRX=%d SAFE=%d GUYS=%d L0=%d L1=%d L2=%d "
                  "SCORE=%ld TURN=%d BLOWN=%d UP=%d BLV=%d SPEED=%d PAUSED=%d objects=%ld",
                  static_cast<long long>(frame), p.VX, p.VY, p.VDX, p.VDY, p.FLIP, p.DRX, p.SAFE, p.GUYS,
                  p.LVLS[0], p.LVLS[1], p.LVLS[2], static_cast<long>(p.SCORE), p.TURN ? 1 : 0, p.BLOWN ? 1 : 0,
                  UP, BLV, SPEED ? 1 : 0, PAUSED ? 1 : 0, static_cast<long>(OBJECT_COUNT()));
    return buffer;
}

}  // namespace game
