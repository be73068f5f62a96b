/*
 * Turns a text script into keyboard, joystick and quit events and replays them into the platform
 * layer. parse_script reads lines of the form FRAME action args. A frame number prefixed with '@'
 * is a time in milliseconds instead. script_player keeps frame events and timed events in separate
 * queues. start_frame plays the frame events at the start of each frame, and at_poll plays the
 * timed events whenever the input is polled. Keys go out as scan-code bytes, and the player tracks
 * which keys are held so that releases and the keyboard repeat stay consistent. trace_line prints
 * one frame of player state for comparing runs.
 */
#include "game/script.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "game/objects.h"
#include "game/state.h"

namespace game {

namespace {

// Only the make code and the extended flag decide whether two keys are the same.
bool same(platform::KeyCode a, platform::KeyCode b) { return a.make == b.make && a.extended == b.extended; }

// Carriage returns count as blanks, so lines ending in CRLF split the same as LF lines. Runs of
// blanks produce no empty words.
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

// Extended keys are preceded by 0xE0, and a release sets the high bit: make 0x48 is released as
// 0xC8.
void send(platform::KeyCode key, bool make) {
    if (key.extended) platform::feed_key_byte(0xE0);
    platform::feed_key_byte(make ? key.make : static_cast<uint8_t>(key.make | 0x80));
}

}  // namespace

// Lines are counted from 1, including blank and comment lines, so error messages point at the
// file's own lines. Parsing stops at the first bad line, leaving events with only the lines before
// it.
bool parse_script(std::string_view text, std::vector<script_event>& events, std::string& error) {
    events.clear();
    int line_number = 0;
    // The whole word must be a number within the range. "12x" fails, and so does "-1" where low is
    // 0.
    auto number = [](std::string_view w, int64_t& v, int64_t low, int64_t high) {
        auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        return ec == std::errc() && p == w.data() + w.size() && v >= low && v <= high;
    };
    while (!text.empty()) {
        ++line_number;
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const auto w = words(line);
        if (w.empty()) continue;
        const std::string where = "line " + std::to_string(line_number) + ": ";
        auto fail = [&](const std::string& why) {
            error = where + why;
            return false;
        };
        if (w.size() < 2) return fail("expected FRAME down|up|tap KEY");
        script_event e;
        std::string_view when = w[0];
        e.timed = when.front() == '@';
        if (e.timed) when.remove_prefix(1);
        if (!number(when, e.frame, 0, INT64_MAX))
            return fail(std::string(e.timed ? "bad time '" : "bad frame number '") + std::string(w[0]) + "'");
        const std::string_view action = w[1];
        int64_t v = 0;
        if (action == "down" || action == "up" || action == "tap") {
            if (w.size() != 3) return fail("expected FRAME down|up|tap KEY");
            e.action = action == "down" ? key_action::down : action == "up" ? key_action::up : key_action::tap;
            e.key = platform::key_by_name(w[2]);
            // key_by_name reports an unknown name with make 0.
            if (e.key.make == 0) return fail("unknown key '" + std::string(w[2]) + "'");
        } else if (action == "stick") {
            if (w.size() < 3 || !number(w[2], v, 1, 2)) return fail("expected stick 1|2 X Y, or stick 1|2 off");
            e.stick = static_cast<int>(v);
            if (w.size() == 4 && w[3] == "off") {
                e.action = key_action::unplug;
            } else {
                int64_t x = 0, y = 0;
                if (w.size() != 5 || !number(w[3], x, -32768, 32767) || !number(w[4], y, -32768, 32767))
                    return fail("expected stick N X Y with X and Y from -32768 to 32767");
                e.action = key_action::stick;
                e.x = static_cast<int16_t>(x);
                e.y = static_cast<int16_t>(y);
            }
        } else if (action == "button") {
            int64_t b = 0;
            if (w.size() != 5 || !number(w[2], v, 1, 2) || !number(w[3], b, 1, 2) || (w[4] != "down" && w[4] != "up"))
                return fail("expected button 1|2 1|2 down|up");
            e.stick = static_cast<int>(v);
            e.button = static_cast<int>(b);
            e.action = w[4] == "down" ? key_action::button_down : key_action::button_up;
        } else if (action == "quit") {
            if (w.size() != 2) return fail("quit takes nothing after it");
            e.action = key_action::quit;
        } else {
            return fail("unknown action '" + std::string(action) + "' (down, up, tap, stick, button or quit)");
        }
        events.push_back(e);
    }
    // Frame events sort before timed events, and each group is ordered by its number. Being
    // stable, two events on the same frame keep their order in the file, so "5 down A" followed by
    // "5 up A" still presses before it releases.
    std::stable_sort(events.begin(), events.end(), [](const script_event& a, const script_event& b) {
        return a.timed != b.timed ? !a.timed : a.frame < b.frame;
    });
    return true;
}

script_player::script_player(std::vector<script_event> events) {
    for (auto& e : events) (e.timed ? timed_ : events_).push_back(e);
}

bool script_player::held(platform::KeyCode key) const {
    return std::any_of(held_.begin(), held_.end(), [&](auto k) { return same(k, key); });
}

// The make code is sent even for a key already held, and held_ keeps a single entry for it. The
// last key pressed becomes the one that repeats.
void script_player::press(platform::KeyCode key) {
    send(key, true);
    if (!held(key)) held_.push_back(key);
    repeating_ = key;
}

void script_player::release(platform::KeyCode key) {
    if (!held(key)) return;  // a key that is up sends nothing
    send(key, false);
    std::erase_if(held_, [&](auto k) { return same(k, key); });
    // Releasing the key that was repeating stops the repeat entirely, even if an earlier key is
    // still held, because only the most recent press repeats.
    if (same(repeating_, key)) repeating_ = {};
}

void script_player::apply(const script_event& e, std::vector<platform::KeyCode>& taps) {
    // sticks_ is indexed by the stick number, 1 or 2. Key and quit events carry no stick.
    platform::GamePortStick* stick = e.stick >= 1 && e.stick <= 2 ? &sticks_[e.stick] : nullptr;
    switch (e.action) {
        case key_action::down: press(e.key); break;
        case key_action::up: release(e.key); break;
        case key_action::tap:
            press(e.key);
            taps.push_back(e.key);
            break;
        case key_action::stick:
            stick->connected = true;
            stick->x = e.x;
            stick->y = e.y;
            break;
        // Unplugging resets the stick to its defaults: not connected, centred values, and buttons
        // up.
        case key_action::unplug: *stick = {}; break;
        case key_action::button_down:
        case key_action::button_up:
            (e.button == 1 ? stick->button1 : stick->button2) = e.action == key_action::button_down;
            break;
        case key_action::quit: platform::request_quit(); break;
    }
    // A script that names a stick takes that stick of the game port over; a button needs the stick there.
    if (stick) {
        if (e.action == key_action::button_down || e.action == key_action::button_up) stick->connected = true;
        platform::script_game_port(e.stick, *stick);
    }
}

void script_player::start_frame(int64_t frame) {
    // Taps from the previous frame are released before this frame's events. A tap is therefore
    // held for exactly one frame: make on its frame, break at the start of the next.
    for (auto key : tapped_) release(key);
    tapped_.clear();
    // The keyboard's own repeat of the key still held since an earlier frame.
    if (repeating_.make != 0 && held(repeating_)) send(repeating_, true);
    // Events of frames already gone by (a script can name a frame inside a pause that never came) are
    // played at the first frame that comes.
    while (next_ < events_.size() && events_[next_].frame <= frame) apply(events_[next_++], tapped_);
    // All bytes of the frame, meaning releases, repeat and new events, are handed over together
    // once the events are applied.
    platform::deliver_key_bytes();
}

void script_player::at_poll(uint64_t milliseconds) {
    // A timed tap lasts until the next poll, not until the next frame.
    for (auto key : timed_taps_) release(key);
    timed_taps_.clear();
    // Timed values are never negative because the parser requires 0 or more, so the unsigned
    // comparison with the clock holds.
    while (next_timed_ < timed_.size() && static_cast<uint64_t>(timed_[next_timed_].frame) <= milliseconds)
        apply(timed_[next_timed_++], timed_taps_);
}

// Booleans are printed as 0 or 1, so lines from two runs can be compared as text. snprintf cuts
// the line at the buffer size rather than overrunning it.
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
