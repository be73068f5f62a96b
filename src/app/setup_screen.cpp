// The setup screen, as the setup programs of DOS games looked: white on blue in the text console, a menu
// worked with the arrows, Enter and Escape, or a pad's d-pad and buttons 1 (choose) and 2 (back).
#include "app/setup_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "dsound/dsound.h"
#include "platform/platform.h"

namespace app {

namespace {

// Colours: background << 4 | foreground, as the text mode keeps them.
constexpr uint8_t plain = 0x17;    // light grey on blue
constexpr uint8_t bright = 0x1F;   // white on blue
constexpr uint8_t heading = 0x1E;  // yellow on blue
constexpr uint8_t chosen = 0x70;   // black on light grey: the item the player is on
constexpr uint8_t asking = 0x4F;   // white on red: waiting for a key
constexpr uint8_t bar = 0x30;      // black on cyan: the title and the help line

constexpr int columns = 80;

std::deque<uint8_t> key_bytes;
void take_key_byte(uint8_t byte) { key_bytes.push_back(byte); }

struct input {
    enum kind_t { none, up, down, left, right, choose, back, clear, pad_button } kind = none;
    platform::BoundKey key;  // the key pressed (any kind that came from the keyboard)
    int button = -1;         // pad_button
};

enum class page { menu, controls, gamepad, sound, display };

const char* const menu_items[] = {"Controls", "Gamepad", "Sound", "Display",
                                  "Save and play", "Save and quit", "Quit without saving"};
constexpr int menu_count = 7;

const std::pair<int, int> window_sizes[] = {{640, 480}, {960, 720}, {1280, 960}, {1600, 1200}, {1920, 1440}};
const int frame_rates[] = {35, 50, 60, 70, 0};

std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

void put(int x, int y, const std::string& text, uint8_t attribute) { platform::console_put(x, y, text, attribute); }

void put_centred(int y, const std::string& text, uint8_t attribute) {
    put((columns - static_cast<int>(text.size())) / 2, y, text, attribute);
}

// A double-lined box, as the setup programs drew them in code page 437.
void box(int x, int y, int w, int h, const std::string& title) {
    put(x, y, "\xC9" + std::string(w - 2, '\xCD') + "\xBB", bright);
    for (int r = 1; r < h - 1; ++r) put(x, y + r, "\xBA" + std::string(w - 2, ' ') + "\xBA", bright);
    put(x, y + h - 1, "\xC8" + std::string(w - 2, '\xCD') + "\xBC", bright);
    if (!title.empty()) put(x + (w - static_cast<int>(title.size()) - 2) / 2, y, " " + title + " ", heading);
}

class setup_screen {
public:
    setup_screen(options& settings, const std::string& path) : saved_(settings), work_(settings), path_(path) {}

    setup_end run() {
        for (;;) {
            draw();
            const input in = next_input();
            if (auto end = act(in)) return *end;
        }
    }

    void play_sample() {
        if (work_.nosound || !dsound::SCARDHERE || !sample_) return;
        sample_->PLAY();
    }
    void load_sample() {
        if (dsound::SCARDHERE) sample_ = std::make_unique<dsound::TSOUND>("ric1.voc");
    }
    void drop_sample() {
        if (dsound::SCARDHERE) dsound::SCARD_STOP();
        sample_.reset();
    }

private:
    options& saved_;
    options work_;
    const std::string& path_;
    page page_ = page::menu;
    int row_ = 0, column_ = 0;
    int menu_row_ = 0;
    bool asking_ = false;          // waiting for a key or a pad button
    int taken_from_ = -1;          // a key in use elsewhere: the action it belongs to, while the player decides
    platform::BoundKey wanted_{};  // that key
    std::string message_;
    bool e0_ = false, alt_ = false;
    uint32_t pad_held_ = 0;        // the pad's buttons held when asking began: a new press is the answer
    platform::GamePortStick last_stick_{};
    uint64_t stick_moved_at_ = 0;
    std::unique_ptr<dsound::TSOUND> sample_;

    int rows() const {
        switch (page_) {
            case page::menu: return menu_count;
            case page::controls: return platform::action_count + 1;
            case page::gamepad: return 6;
            case page::sound: return 3;
            case page::display: return 5;
        }
        return 1;
    }

    // ----- input ---------------------------------------------------------------------------------------

    input key_input() {
        // In the order of platform::MenuMove.
        static constexpr input::kind_t moves[] = {input::none,  input::up,     input::down, input::left,
                                                  input::right, input::choose, input::back, input::clear};
        while (!key_bytes.empty()) {
            const uint8_t b = key_bytes.front();
            key_bytes.pop_front();
            platform::PressedKey press;
            if (!platform::read_key_byte(b, e0_, alt_, press)) continue;
            input in;
            in.key = {press.key.make, press.key.extended, press.alt};
            in.kind = moves[static_cast<int>(press.menu)];
            return in;
        }
        return {};
    }

    // The pad: the d-pad or stick moves, button 1 chooses, button 2 goes back.
    input pad_input() {
        const platform::GamePortStick s = platform::read_game_port(1);
        const platform::GamePortStick was = last_stick_;
        last_stick_ = s;
        if (!s.connected) return {};
        input in;
        if (s.button1 && !was.button1) in.kind = input::choose;
        else if (s.button2 && !was.button2) in.kind = input::back;
        if (in.kind != input::none) return in;
        auto direction = [](const platform::GamePortStick& p) {
            constexpr int push = 16384;
            return p.y < -push ? input::up : p.y > push ? input::down : p.x < -push ? input::left
                   : p.x > push ? input::right : input::none;
        };
        const auto now_kind = direction(s);
        if (now_kind == input::none) return {};
        const uint64_t now = platform::milliseconds();
        // A push moves once; held on, it moves again after 400 ms, then every 150 ms.
        if (now_kind != direction(was)) {
            stick_moved_at_ = now + 250;
            in.kind = now_kind;
        } else if (now >= stick_moved_at_ + 150) {
            stick_moved_at_ = now;
            in.kind = now_kind;
        }
        return in;
    }

    input next_input() {
        uint64_t drawn_at = platform::milliseconds();
        for (;;) {
            platform::idle();
            if (input in = key_input(); in.kind != input::none || (asking_ && in.key.make)) return in;
            if (asking_ && page_ == page::gamepad) {
                const uint32_t held = platform::read_pad().buttons;
                const uint32_t fresh = held & ~pad_held_;
                pad_held_ &= held;  // a button let go may be the answer when pressed again
                if (fresh) {
                    input in;
                    in.kind = input::pad_button;
                    while (!(fresh >> ++in.button & 1)) {}
                    pad_held_ = held;
                    return in;
                }
            } else if (!asking_) {
                if (input in = pad_input(); in.kind != input::none) return in;
            }
            // The live view of the pad.
            if (page_ == page::gamepad && platform::milliseconds() - drawn_at >= 50) {
                draw();
                drawn_at = platform::milliseconds();
            }
        }
    }

    // ----- what the input does -------------------------------------------------------------------------

    std::optional<setup_end> act(const input& in) {
        if (taken_from_ >= 0) {
            if (in.kind == input::choose) give_key(true);
            else if (in.kind == input::back) message_.clear();
            else return std::nullopt;
            taken_from_ = -1;
            return std::nullopt;
        }
        if (asking_) {
            answer(in);
            return std::nullopt;
        }
        message_.clear();
        const int count = rows();
        switch (in.kind) {
            case input::up: row_ = (row_ + count - 1) % count; break;
            case input::down: row_ = (row_ + 1) % count; break;
            case input::back:
                if (page_ == page::menu) {
                    if (row_ == menu_count - 1) return setup_end::quit;
                    row_ = menu_count - 1;
                } else {
                    page_ = page::menu;
                    row_ = menu_row_;
                }
                break;
            case input::left:
            case input::right:
            case input::choose:
            case input::clear: return act_on_row(in);
            default: break;
        }
        return std::nullopt;
    }

    std::optional<setup_end> act_on_row(const input& in) {
        const int step = in.kind == input::left ? -1 : 1;
        switch (page_) {
            case page::menu:
                if (in.kind != input::choose) break;
                menu_row_ = row_;
                if (row_ < 4) {
                    page_ = static_cast<page>(row_ + 1);
                    row_ = column_ = 0;
                    break;
                }
                if (row_ == 6) return setup_end::quit;
                if (std::string error; !save_settings(path_, work_, error)) {
                    message_ = "Not saved: " + error;
                    break;
                }
                saved_ = work_;
                return row_ == 4 ? setup_end::play : setup_end::quit;
            case page::controls:
                if (row_ == platform::action_count) {
                    if (in.kind == input::choose) {
                        work_.keys = platform::default_bindings();
                        message_ = "The usual keys are back.";
                    }
                } else if (in.kind == input::left || in.kind == input::right) {
                    column_ = 1 - column_;
                } else if (in.kind == input::clear) {
                    auto& keys = work_.keys[row_];
                    keys[column_] = {};
                    if (column_ == 0) std::swap(keys[0], keys[1]);
                } else {
                    asking_ = true;
                    message_ = "Press the new key for " + std::string(platform::action_info(row_).title) +
                               " (Esc: leave it as it is)";
                }
                break;
            case page::gamepad:
                if (row_ == 5) {
                    if (in.kind == input::choose) {
                        work_.pad = platform::PadSettings{};
                        message_ = "The usual buttons are back.";
                    }
                } else if (row_ == 4) {
                    if (in.kind != input::choose && in.kind != input::clear)
                        work_.pad.dead_zone = std::clamp(work_.pad.dead_zone + 5 * step, 0, 90);
                    platform::set_pad_settings(work_.pad);
                } else if (in.kind == input::clear) {
                    pad_button_of(row_) = -1;
                } else if (in.kind == input::choose) {
                    asking_ = true;
                    pad_held_ = platform::read_pad().buttons;
                    message_ = "Press the pad's button for " + std::string(pad_titles[row_]) +
                               " (Esc: leave it, Delete: none)";
                }
                break;
            case page::sound:
                if (row_ == 0) {
                    work_.nosound = !work_.nosound;
                } else if (row_ == 1) {
                    if (in.kind == input::left || in.kind == input::right) {
                        work_.volume = std::clamp(work_.volume + 5 * step, 0, 100);
                        platform::set_device_volume(work_.volume);
                        play_sample();
                    }
                } else if (in.kind == input::choose) {
                    work_.nosound = false;
                    work_.volume = 100;
                    platform::set_device_volume(work_.volume);
                }
                break;
            case page::display: change_display(in.kind == input::left ? -1 : 1, in.kind); break;
        }
        if (platform::pad_settings() != work_.pad) platform::set_pad_settings(work_.pad);
        return std::nullopt;
    }

    static constexpr const char* pad_titles[] = {"Button 1 (fire)", "Button 2", "Pause", "Quit"};

    int& pad_button_of(int row) {
        switch (row) {
            case 0: return work_.pad.fire;
            case 1: return work_.pad.button2;
            case 2: return work_.pad.pause;
            default: return work_.pad.quit;
        }
    }

    void answer(const input& in) {
        if (page_ == page::gamepad) {
            if (in.kind == input::pad_button) pad_button_of(row_) = in.button;
            else if (in.kind == input::clear) pad_button_of(row_) = -1;
            else if (in.kind != input::back) return;  // a key is no pad button
            asking_ = false;
            message_.clear();
            return;
        }
        asking_ = false;
        message_.clear();
        if (in.kind == input::back) return;
        platform::BoundKey k = in.key;
        // The game sees each key alone; only the window's actions go with Alt.
        if (platform::action_info(row_).game_byte != 0) k.alt = false;
        wanted_ = k;
        for (int a = 0; a < platform::action_count; ++a) {
            if (a == row_) continue;
            if (std::find(work_.keys[a].begin(), work_.keys[a].end(), k) != work_.keys[a].end()) {
                taken_from_ = a;
                message_ = platform::key_name(k) + " is a key of " + std::string(platform::action_info(a).title) +
                           ". Enter: give it to " + std::string(platform::action_info(row_).title) +
                           " instead. Esc: leave it.";
                return;
            }
        }
        give_key(false);
    }

    void give_key(bool take) {
        if (take) {
            auto& other = work_.keys[taken_from_];
            for (auto& k : other)
                if (k == wanted_) k = {};
            if (!other[0].make) std::swap(other[0], other[1]);
            message_ = platform::key_name(wanted_) + " is now a key of " +
                       std::string(platform::action_info(row_).title) + " only.";
        }
        auto& keys = work_.keys[row_];
        // The same key twice in one action is once.
        if (keys[1 - column_] == wanted_) keys[1 - column_] = {};
        keys[column_] = wanted_;
        if (!keys[0].make) std::swap(keys[0], keys[1]);
    }

    void change_display(int step, input::kind_t kind) {
        if (kind == input::clear) return;
        switch (row_) {
            case 0: work_.fullscreen = !work_.fullscreen; break;
            case 1: {
                const int n = std::size(window_sizes);
                int at = -1;
                for (int i = 0; i < n; ++i)
                    if (window_sizes[i].first == window_w() && window_sizes[i].second == window_h()) at = i;
                at = at < 0 ? 2 : (at + step + n) % n;
                work_.window_w = window_sizes[at].first;
                work_.window_h = window_sizes[at].second;
                break;
            }
            case 2:
                work_.scaling = work_.scaling == platform::ScaleMode::sharp ? platform::ScaleMode::whole
                                                                             : platform::ScaleMode::sharp;
                break;
            case 3: {
                const int n = std::size(frame_rates);
                int at = -1;
                for (int i = 0; i < n; ++i)
                    if (frame_rates[i] == work_.fps) at = i;
                work_.fps = frame_rates[at < 0 ? 0 : (at + step + n) % n];
                break;
            }
            default:
                if (kind == input::choose) {
                    const options defaults;
                    work_.fullscreen = defaults.fullscreen;
                    work_.window_w = work_.window_h = 0;
                    work_.scaling = defaults.scaling;
                    work_.fps = defaults.fps;
                }
                break;
        }
    }

    int window_w() const { return work_.window_w > 0 ? work_.window_w : 1280; }
    int window_h() const { return work_.window_h > 0 ? work_.window_h : 960; }

    // ----- the picture ---------------------------------------------------------------------------------

    void draw() {
        for (int y = 0; y < 25; ++y) put(0, y, std::string(columns, ' '), plain);
        put(0, 0, std::string(columns, ' '), bar);
        put_centred(0, "Zmarlo Setup", bar);
        switch (page_) {
            case page::menu: draw_menu(); break;
            case page::controls: draw_controls(); break;
            case page::gamepad: draw_gamepad(); break;
            case page::sound: draw_sound(); break;
            case page::display: draw_display(); break;
        }
        if (!message_.empty()) put_centred(22, message_.substr(0, columns), asking_ ? asking : heading);
        put(0, 24, std::string(columns, ' '), bar);
        put(1, 24, help(), bar);
        platform::console_set_cursor(-1, -1);
        platform::console_show();
    }

    std::string help() const {
        if (asking_) return page_ == page::gamepad ? "Button: set it   Delete: none   Esc: leave it" : "Any key: set it   Esc: leave it";
        if (taken_from_ >= 0) return "Enter: give the key   Esc: leave it";
        switch (page_) {
            case page::menu: return "\x18\x19 choose   Enter: open   Esc: leave   (a pad: d-pad, buttons 1 and 2)";
            case page::controls: return "\x18\x19 action   \x1B\x1A key   Enter: new key   Delete: no key   Esc: back";
            case page::gamepad: return "\x18\x19 choose   Enter: press the button   \x1B\x1A dead zone   Delete: none   Esc: back";
            default: return "\x18\x19 choose   \x1B\x1A or Enter: change   Esc: back";
        }
    }

    void item(int x, int y, int width, const std::string& text, bool on) {
        put(x, y, padded(" " + text, width), on ? chosen : bright);
    }

    void draw_menu() {
        box(24, 5, 32, 12, "Main menu");
        for (int i = 0; i < menu_count; ++i) {
            const int y = 7 + i + (i >= 4 ? 1 : 0);
            item(27, y, 26, menu_items[i], row_ == i);
        }
        put(25, 11, std::string(30, '\xC4'), bright);
        put_centred(20, "The game's rules stay as they are: only the keys and the look change.", plain);
        // The file's place, home as ~, cut from the left to fit.
        std::string where = path_;
        const char* home = std::getenv("HOME");
        if (home && home[0] == '/' && where.starts_with(std::string(home) + "/")) where = "~" + where.substr(std::strlen(home));
        if (where.size() > 60) where = "..." + where.substr(where.size() - 57);
        put_centred(21, "Settings: " + where, plain);
    }

    void draw_controls() {
        box(6, 1, 68, 21, "Controls");
        put(9, 2, "Action", heading);
        put(31, 2, "Key 1", heading);
        put(52, 2, "Key 2", heading);
        for (int a = 0; a < platform::action_count; ++a) {
            const int y = 3 + a + (a >= 14 ? 1 : 0);
            const bool here = row_ == a;
            put(9, y, padded(std::string(platform::action_info(a).title), 20), here ? heading : bright);
            for (int c = 0; c < 2; ++c) {
                std::string name = platform::key_name(work_.keys[a][c]);
                const bool on = here && column_ == c;
                put(30 + 21 * c, y, padded(" " + name, 19),
                    on ? (asking_ ? asking : chosen) : bright);
            }
        }
        put(7, 17, std::string(66, '\xC4'), plain);
        put(9, 17, " the window's own ", plain);
        item(30, 20, 19, "Defaults", row_ == platform::action_count);
    }

    void draw_gamepad() {
        box(14, 2, 52, 11, "Gamepad");
        for (int i = 0; i < 4; ++i) {
            const int b = pad_button_of(i);
            put(17, 4 + i, padded(pad_titles[i], 18), bright);
            std::string value = platform::pad_button_name(b);
            if (b >= 0) value += " (" + std::to_string(b) + ")";
            item(36, 4 + i, 26, value, row_ == i);
            if (row_ == i && asking_) put(36, 4 + i, padded(" " + value, 26), asking);
        }
        put(17, 8, padded("Stick dead zone", 18), bright);
        item(36, 8, 26, std::to_string(work_.pad.dead_zone) + "%", row_ == 4);
        item(36, 10, 26, "Defaults", row_ == 5);

        box(14, 14, 52, 7, "What the pad sends");
        const platform::PadView v = platform::read_pad();
        if (!v.connected) {
            put(17, 16, "No gamepad or joystick is connected.", plain);
            return;
        }
        put(17, 16, padded("Pad: " + v.name, 46), bright);
        char stick[64];
        std::snprintf(stick, sizeof stick, "Stick: %6d %6d", v.x, v.y);
        put(17, 17, stick, bright);
        std::string held;
        for (int b = 0; b < 32; ++b)
            if (v.buttons >> b & 1) held += (held.empty() ? "" : ", ") + platform::pad_button_name(b);
        put(17, 18, padded("Buttons: " + (held.empty() ? std::string("none") : held), 46), bright);
    }

    void draw_sound() {
        box(18, 5, 44, 9, "Sound");
        put(21, 7, "Sound", bright);
        item(36, 7, 22, work_.nosound ? "Off" : "On", row_ == 0);
        put(21, 8, "Volume", bright);
        // The bar keeps its colours; the item chosen is marked beside it.
        const int bars = work_.volume / 5;
        put(36, 8, row_ == 1 ? "\xAF" : " ", bright);
        put(37, 8, std::string(bars, '\xDB'), heading);
        put(37 + bars, 8, std::string(20 - bars, '\xB0'), plain);
        put(58, 8, std::to_string(work_.volume) + "%", row_ == 1 ? chosen : bright);
        item(36, 11, 22, "Defaults", row_ == 2);
        put_centred(16, "Each change of the volume plays a sound at the new level.", plain);
    }

    void draw_display() {
        box(16, 5, 48, 11, "Display");
        const char* names[] = {"Full screen", "Window size", "Scaling", "Frames a second"};
        const std::string values[] = {
            work_.fullscreen ? "Yes" : "No (a window)",
            std::to_string(window_w()) + " x " + std::to_string(window_h()),
            work_.scaling == platform::ScaleMode::sharp ? "Sharp (4:3)" : "Whole pixels",
            work_.fps == 0 ? "As fast as it goes" : std::to_string(work_.fps) + (work_.fps == 35 ? " (the game's)" : ""),
        };
        for (int i = 0; i < 4; ++i) {
            put(19, 7 + i, names[i], bright);
            item(38, 7 + i, 23, values[i], row_ == i);
        }
        item(38, 12, 23, "Defaults", row_ == 4);
        put_centred(17, "The full screen key (Controls) still switches while playing.", plain);
    }
};

}  // namespace

setup_end run_setup_screen(options& settings, const std::string& path) {
    // The keys steer the screen as they are; the pad already has the player's buttons.
    const platform::Bindings keys = platform::bindings();
    platform::set_bindings(platform::default_bindings());
    platform::set_pad_settings(settings.pad);
    platform::set_device_volume(settings.volume);
    platform::install_key_decoder(take_key_byte);
    platform::set_video_mode(platform::mode_text);
    setup_screen screen(settings, path);
    if (!settings.nosound && dsound::SCARDSETUP(0, 0)) screen.load_sample();
    const setup_end end = screen.run();
    screen.drop_sample();
    dsound::SCARDCLEANUP();
    platform::remove_key_decoder();
    key_bytes.clear();
    platform::release_all_keys();
    platform::discard_key_bytes();
    platform::set_bindings(end == setup_end::play ? settings.keys : keys);
    platform::set_pad_settings(settings.pad);
    platform::set_device_volume(settings.volume);
    platform::console_clear();
    return end;
}

}  // namespace app
