#include "app/script.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "app/mods.h"
#include "app/options.h"
#include "keyboard/keyboard.h"

namespace app {

namespace {

bool same(platform::KeyCode a, platform::KeyCode b) { return a.make == b.make && a.extended == b.extended; }

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The next word of `rest`, taken off its front; false when none is left.
bool next_word(std::string_view& rest, std::string_view& word) {
    std::size_t i = 0;
    while (i < rest.size() && blank(rest[i])) ++i;
    std::size_t start = i;
    while (i < rest.size() && !blank(rest[i])) ++i;
    word = rest.substr(start, i - start);
    rest.remove_prefix(i);
    return !word.empty();
}

// The first words of a line: no line but `held` has more than five, so one more shows there are too many and
// a line of millions of words costs no more than a short one.
struct line_words {
    std::array<std::string_view, 6> w;
    std::size_t n = 0;
    explicit line_words(std::string_view line) {
        std::string_view word;
        while (n < w.size() && next_word(line, word)) w[n++] = word;
    }
    std::size_t size() const { return n; }
    bool empty() const { return n == 0; }
    std::string_view operator[](std::size_t i) const { return w[i]; }
};

void send(platform::KeyCode key, bool make) {
    if (key.extended) platform::feed_key_byte(0xE0);
    platform::feed_key_byte(make ? key.make : static_cast<uint8_t>(key.make | 0x80));
}

template <typename T>
bool whole_number(std::string_view w, T& value, int base = 10) {
    T v{};
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v, base);
    if (w.empty() || ec != std::errc() || p != w.data() + w.size()) return false;
    value = v;
    return true;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A word with %XX for the bytes a word cannot hold, as escaped_word writes it.
bool unescaped_word(std::string_view w, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (w[i] != '%') {
            out += w[i];
            continue;
        }
        if (i + 2 >= w.size()) return false;
        const int high = hex_digit(w[i + 1]), low = hex_digit(w[i + 2]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// The line each header word came on: a second line for one of them contradicts the first, whatever it says.
struct header_lines {
    static constexpr std::array<std::string_view, 8> names = {"version", "seed", "map", "frames",
                                                              "keyrepeat", "held", "mod", "joystick"};
    std::array<int, names.size()> at{};
    // False with the reason when `word` came before.
    bool first(std::string_view word, int line_number, std::string& why) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (names[i] != word) continue;
            if (at[i] != 0) {
                why = "a second " + std::string(word) + " line (the first is line " + std::to_string(at[i]) + ")";
                return false;
            }
            at[i] = line_number;
        }
        return true;
    }
};

// A header line; false with the reason when it is one but is wrong. Sets known when the first word is a
// header word.
bool header_line(const line_words& w, std::string_view line, script_header& h, header_lines& seen, int line_number,
                 bool& known, std::string& why) {
    known = true;
    const std::string_view word = w[0];
    auto wants = [&](std::size_t count, const char* form) {
        if (w.size() == count) return true;
        why = std::string("expected ") + form;
        return false;
    };
    if (word == "version") {
        if (!wants(2, "version N")) return false;
        if (!whole_number(w[1], h.version) || h.version < 1) return why = "bad version " + echoed(w[1]), false;
        if (h.version > demo_version)
            return why = "demo version " + std::to_string(h.version) + " is newer than this game reads (" +
                         std::to_string(demo_version) + ")",
                   false;
    } else if (word == "seed") {
        uint32_t seed = 0;
        if (!wants(2, "seed N")) return false;
        if (!whole_number(w[1], seed)) return why = "bad seed " + echoed(w[1]), false;
        h.seed = seed;
    } else if (word == "map") {
        uint32_t crc = 0;
        if (!wants(2, "map XXXXXXXX")) return false;
        if (w[1].size() != 8 || !whole_number(w[1], crc, 16))
            return why = "bad map checksum " + echoed(w[1]) + " (8 hex digits)", false;
        h.map = crc;
        h.map_line = line_number;
    } else if (word == "frames") {
        int64_t frames = 0;
        if (!wants(2, "frames N")) return false;
        if (!whole_number(w[1], frames) || frames < 1) return why = "bad frame count " + echoed(w[1]), false;
        h.frames = frames;
    } else if (word == "keyrepeat") {
        if (!wants(2, "keyrepeat on|off")) return false;
        if (w[1] != "on" && w[1] != "off") return why = "keyrepeat is on or off, not " + echoed(w[1]), false;
        h.keyrepeat = w[1] == "on";
    } else if (word == "held") {
        h.held.clear();
        std::string_view rest = line, name;
        next_word(rest, name);  // "held"
        while (next_word(rest, name)) {
            platform::KeyCode key = platform::key_by_name(name);
            uint8_t make = 0;
            if (key.make == 0 && name.size() == 4 && name.starts_with("0x") && whole_number(name.substr(2), make, 16) &&
                make > 0 && make < 0x80)
                key = {make, false};
            if (key.make == 0) return why = "unknown key " + echoed(name) + " held", false;
            // A key is down or not: the recording names each once.
            if (std::any_of(h.held.begin(), h.held.end(), [&](auto k) { return same(k, key); }))
                return why = "key " + echoed(name) + " held twice", false;
            h.held.push_back(key);
        }
    } else if (word == "mod") {
        if (!wants(2, "mod NAME")) return false;
        if (!h.mod.empty()) return why = "a second mod line", false;
        if (!unescaped_word(w[1], h.mod) || h.mod.empty()) return why = "bad mod name " + echoed(w[1]), false;
        h.mod_line = line_number;
    } else if (word == "data") {
        if (!wants(3, "data FILE XXXXXXXX")) return false;
        script_data d{std::string(w[1]), std::nullopt, line_number};
        const auto& files = game_files();
        if (std::find(files.begin(), files.end(), w[1]) == files.end())
            return why = "data names " + echoed(w[1]) + ", not a game file", false;
        for (const script_data& other : h.data)
            if (other.file == d.file) return why = "a second data line for " + d.file, false;
        uint32_t crc = 0;
        if (w[2] != "missing" && (w[2].size() != 8 || !whole_number(w[2], crc, 16)))
            return why = "bad checksum " + echoed(w[2]) + " for " + d.file + " (8 hex digits or 'missing')", false;
        if (w[2] != "missing") d.crc = crc;
        h.data.push_back(std::move(d));
    } else if (word == "joystick") {
        int joydo = 0;
        int16_t jcx = 0, jcy = 0;
        uint16_t joymaxct = 0;
        if (!wants(5, "joystick N JCX JCY JOYMAXCT")) return false;
        if (!whole_number(w[1], joydo) || joydo < 0 || joydo > 2 || !whole_number(w[2], jcx) ||
            !whole_number(w[3], jcy) || (joydo != 0 && (jcx <= 0 || jcy <= 0)) || !whole_number(w[4], joymaxct) ||
            joymaxct < 1 || joymaxct > 5000)
            return why = "bad joystick line (stick 0 to 2, calibration above 0, JOYMAXCT 1 to 5000)", false;
        h.joystick_set = true;
        h.joymaxct = joymaxct;
        h.joydo = static_cast<uint8_t>(joydo);
        h.jcx = jcx;
        h.jcy = jcy;
    } else {
        known = false;
        return true;
    }
    return seen.first(word, line_number, why);
}

struct line_counts {
    std::size_t events = 0, checks = 0;
};

// Reads every line into the header and, when `events` is given, the events, with room for `count` of them
// made first; `count` becomes what the lines hold.
bool read_lines(std::string_view text, std::vector<script_event>* events, line_counts& count, script_header& h,
                std::string& error) {
    h = script_header{};
    if (events) {
        events->reserve(count.events);
        h.checks.reserve(count.checks);
    }
    header_lines seen;
    count = {};
    int line_number = 0;
    auto number = [](std::string_view w, int64_t& v, int64_t low, int64_t high) {
        auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        return ec == std::errc() && p == w.data() + w.size() && v >= low && v <= high;
    };
    while (!text.empty()) {
        ++line_number;
        // LF, CRLF and CR end a line alike.
        std::size_t end = 0;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        std::string_view line = text.substr(0, end);
        const bool cr = end < text.size() && text[end] == '\r';
        text.remove_prefix(std::min(end + 1, text.size()));
        if (cr && text.starts_with('\n')) text.remove_prefix(1);
        h.lines = line_number;
        if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const line_words w(line);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(line_number) + ": " + why;
            return false;
        };
        bool known = false;
        std::string why;
        if (!header_line(w, line, h, seen, line_number, known, why)) return fail(why);
        if (known && w[0] == "frames") h.frames_line = line_number;
        if (known) continue;
        if (h.frames_line != 0 && h.after_end_line == 0) h.after_end_line = line_number;
        if (w.size() < 2) return fail("expected FRAME down|up|tap KEY");
        script_event e;
        std::string_view when = w[0];
        e.timed = when.front() == '@';
        if (e.timed) when.remove_prefix(1);
        if (!number(when, e.frame, 0, INT64_MAX))
            return fail(std::string(e.timed ? "bad time " : "bad frame number ") + echoed(w[0]));
        const std::string_view action = w[1];
        int64_t v = 0;
        if (action == "down" || action == "up" || action == "tap" || action == "repeat") {
            if (w.size() != 3) return fail("expected FRAME down|up|tap|repeat KEY");
            e.action = action == "down"   ? key_action::down
                       : action == "up"   ? key_action::up
                       : action == "tap"  ? key_action::tap
                                          : key_action::repeat;
            e.key = platform::key_by_name(w[2]);
            if (e.key.make == 0) return fail("unknown key " + echoed(w[2]));
        } else if (action == "stick") {
            if (w.size() < 3 || !number(w[2], v, 1, 2)) return fail("expected stick 1|2 X Y, or stick 1|2 off");
            e.stick = static_cast<int8_t>(v);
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
            e.stick = static_cast<int8_t>(v);
            e.button = static_cast<int8_t>(b);
            e.action = w[4] == "down" ? key_action::button_down : key_action::button_up;
        } else if (action == "byte") {
            if (w.size() != 3 || w[2].size() != 2 || !whole_number(w[2], e.byte, 16))
                return fail("expected FRAME byte HH (two hex digits)");
            e.action = key_action::byte;
        } else if (action == "check") {
            if (e.timed || w.size() != 3 || w[2].size() != 8 || !whole_number(w[2], e.sum, 16))
                return fail("expected FRAME check XXXXXXXX (8 hex digits)");
            // The recording's word on its own state: the header keeps it, with its line.
            ++count.checks;
            if (events) h.checks.push_back({e.frame, e.sum, line_number});
            continue;
        } else if (action == "quit") {
            if (w.size() != 2) return fail("quit takes nothing after it");
            e.action = key_action::quit;
        } else {
            return fail("unknown action " + echoed(action) +
                        " (down, up, tap, repeat, byte, stick, button, quit or check)");
        }
        if (!e.timed && e.frame > h.last_frame) {
            h.last_frame = e.frame;
            h.last_frame_line = line_number;
        }
        ++count.events;
        if (events) events->push_back(e);
    }
    return true;
}

}  // namespace

bool parse_script(std::string_view text, std::vector<script_event>& events, std::string& error,
                  script_header* header) {
    events.clear();
    script_header local;
    script_header& h = header ? *header : local;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // Read twice: first to find every line good and count what it holds, then to keep it in memory of
    // exactly that size, so a long demo never holds its events twice while they grow and a file of bad
    // lines takes none.
    line_counts count;
    if (!read_lines(text, nullptr, count, h, error)) return false;
    if (!read_lines(text, &events, count, h, error)) return false;
    // A demo comes in order already; sorting it anyway would take half its events again in memory.
    const auto before = [](const script_event& a, const script_event& b) {
        return a.timed != b.timed ? !a.timed : a.frame < b.frame;
    };
    if (!std::is_sorted(events.begin(), events.end(), before)) std::stable_sort(events.begin(), events.end(), before);
    return true;
}

script_player::script_player(std::vector<script_event> events, bool keyrepeat, std::vector<platform::KeyCode> held)
    : keyrepeat_(keyrepeat), held_at_start_(std::move(held)) {
    // Frame events first, then the timed ones (as parse_script sorts them): split with a copy of the smaller
    // part only.
    std::erase_if(events, [](const script_event& e) { return e.action == key_action::check; });
    const auto by_frame = [](const script_event& e) { return !e.timed; };
    if (!std::is_partitioned(events.begin(), events.end(), by_frame))
        std::stable_partition(events.begin(), events.end(), by_frame);
    const auto timed = std::partition_point(events.begin(), events.end(), by_frame);
    if (timed - events.begin() <= events.end() - timed) {
        events_.assign(events.begin(), timed);
        events.erase(events.begin(), timed);
        timed_ = std::move(events);
    } else {
        timed_.assign(timed, events.end());
        events.erase(timed, events.end());
        events_ = std::move(events);
    }
}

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

void script_player::apply(const script_event& e, std::vector<platform::KeyCode>& taps) {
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
        case key_action::unplug: *stick = {}; break;
        case key_action::button_down:
        case key_action::button_up:
            (e.button == 1 ? stick->button1 : stick->button2) = e.action == key_action::button_down;
            break;
        case key_action::repeat: send(e.key, true); break;
        case key_action::byte: platform::feed_key_byte(e.byte); break;
        case key_action::quit: platform::request_quit(); break;
        case key_action::check: break;
    }
    // A script that names a stick takes that stick of the game port over; a button needs the stick there.
    if (stick) {
        if (e.action == key_action::button_down || e.action == key_action::button_up) stick->connected = true;
        platform::script_game_port(e.stick, *stick);
    }
}

void script_player::start_frame(int64_t frame) {
    if (!began_) {
        began_ = true;
        // The keys held when play began, as the recording found them: the decoder's last byte was then
        // no key (as the wait before play leaves it), which the keyboard's acknowledge byte restores.
        for (auto key : held_at_start_) press(key);
        if (!held_at_start_.empty()) platform::feed_key_byte(0xFA);
    }
    for (auto key : tapped_) release(key);
    tapped_.clear();
    // The keyboard's own repeat of the key still held since an earlier frame.
    if (keyrepeat_ && repeating_.make != 0 && held(repeating_)) send(repeating_, true);
    // Events of frames already gone by (a script can name a frame inside a pause that never came) are
    // played at the first frame that comes.
    while (next_ < events_.size() && events_[next_].frame <= frame) apply(events_[next_++], tapped_);
    platform::deliver_key_bytes();
}

void script_player::at_poll(uint64_t milliseconds) {
    for (auto key : timed_taps_) release(key);
    timed_taps_.clear();
    while (next_timed_ < timed_.size() && static_cast<uint64_t>(timed_[next_timed_].frame) <= milliseconds)
        apply(timed_[next_timed_++], timed_taps_);
    // Before play the game waits until the last byte was no key: a key the script pressed at a time and lets
    // go in a frame would hold it there for ever. A keyboard sends its acknowledge byte, no key, after it.
    if (acknowledges()) platform::feed_key_byte(0xFA);
}

bool script_player::acknowledges() const {
    return play_starting_ && !began_ && next_timed_ == timed_.size() && keyboard::CH != 1 && !held_.empty();
}

bool script_player::gives_more() const {
    return next_timed_ < timed_.size() || !timed_taps_.empty() || acknowledges();
}

std::string escaped_word(std::string_view text) {
    std::string out;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b == 0x7F || c == '#' || c == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", b);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

std::string key_name(platform::KeyCode key) {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = {"esc", "enter", "space", "backspace", "minus", "plus", "lshift", "rshift",
                                      "up", "down", "left", "right"};
        for (char c = '1'; c <= '9'; ++c) n.push_back(std::string("kp") + c);
        for (char c : std::string_view("qwertyuiopasdfghjklzxcvbnm1234567890")) n.push_back(std::string(1, c));
        for (int f = 1; f <= 10; ++f) n.push_back("f" + std::to_string(f));
        return n;
    }();
    for (const auto& name : names)
        if (same(platform::key_by_name(name), key)) return name;
    return {};
}

}  // namespace app
