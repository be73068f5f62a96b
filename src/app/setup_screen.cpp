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
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/settings.h"
#include "app/settings_table.h"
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


// ----- the pages, as tables ---------------------------------------------------------------------------

enum class page { menu, controls, gamepad, sound, display, mods };

enum class item_kind {
    open_page,      // the menu's: Enter opens a page
    save_and_play,  // Enter writes the file and starts the game
    save_and_quit,
    quit,           // leaves without writing anything; Escape on the menu comes here first
    cycle,          // a setting stepped through its values: left and right, Enter the next
    slider,         // a number of the settings in steps of 5 within its range: left and right
    pad_button,     // Enter waits for the pad's button; Delete: none
    action_keys,    // a row an action, two keys: left and right between them, Enter waits for a key, Delete clears
    mod_choice,     // a row a mod found, None first: Enter chooses it
    defaults,       // the page's settings back to their defaults
};

// A value of a cycle and how the screen shows it.
struct shown_value {
    std::string_view value{}, shown{};
};

struct item {
    std::string_view label{};
    item_kind kind = item_kind::defaults;
    std::string_view setting{};              // the settings table's name (an action's keys: "key.")
    int gap = 0;                             // blank lines above it
    std::span<const shown_value> values{};   // cycle: in order; a value not listed is shown as the file has it
    std::string_view unit{};                 // slider: after the number ("%")
    bool bar = false;                        // slider: drawn as a bar with the number after it
    bool plays = false;                      // a change sets the volume and plays the sample at it
    page opens = page::menu;                 // open_page
    std::string_view message{};              // defaults: what it says when done
};

// What a page draws besides its items.
enum class extra { none, settings_file, key_headings, pad_view, mod_details };

struct page_layout {
    std::string_view title{};
    int box_x = 0, box_y = 0, box_w = 0, box_h = 0;
    int label_x = 0, value_x = 0, value_w = 0, first_y = 0;  // an item's label and value; the first item's line
    std::span<const item> items{};
    std::string_view help{};
    std::string_view note{};  // a line under the box
    int note_y = 0;
    bool ruled = false;       // a gap between items is a line across the box
    uint8_t rule_colour = bright;
    std::string_view rule_title{};
    extra extras = extra::none;
};

constexpr shown_value yes_no[] = {{"no", "No (a window)"}, {"yes", "Yes"}};
constexpr shown_value window_sizes[] = {
    {"640x480", "640 x 480"}, {"960x720", "960 x 720"}, {"1280x960", "1280 x 960"}, {"1600x1200", "1600 x 1200"},
    {"1920x1440", "1920 x 1440"}};
constexpr shown_value scalings[] = {{"sharp", "Sharp (4:3)"}, {"whole", "Whole pixels"}};
constexpr shown_value frame_rates[] = {
    {"35", "35 (the game's)"}, {"50", "50"}, {"60", "60"}, {"70", "70"}, {"0", "As fast as it goes"}};
constexpr shown_value on_off[] = {{"on", "On"}, {"off", "Off"}};

constexpr item menu_items[] = {
    {"Controls", item_kind::open_page, {}, 0, {}, {}, false, false, page::controls},
    {"Gamepad", item_kind::open_page, {}, 0, {}, {}, false, false, page::gamepad},
    {"Sound", item_kind::open_page, {}, 0, {}, {}, false, false, page::sound},
    {"Display", item_kind::open_page, {}, 0, {}, {}, false, false, page::display},
    {"Mods", item_kind::open_page, {}, 0, {}, {}, false, false, page::mods},
    {"Save and play", item_kind::save_and_play, {}, 1},
    {"Save and quit", item_kind::save_and_quit},
    {"Quit without saving", item_kind::quit},
};
constexpr item control_items[] = {
    {{}, item_kind::action_keys, "key."},
    {"Defaults", item_kind::defaults, {}, 0, {}, {}, false, false, page::menu, "The usual keys are back."},
};
constexpr item gamepad_items[] = {
    {"Button 1 (fire)", item_kind::pad_button, "pad.fire"},
    {"Button 2", item_kind::pad_button, "pad.button2"},
    {"Pause", item_kind::pad_button, "pad.pause"},
    {"Quit", item_kind::pad_button, "pad.quit"},
    {"Stick dead zone", item_kind::slider, "pad.deadzone", 0, {}, "%"},
    {"Defaults", item_kind::defaults, {}, 1, {}, {}, false, false, page::menu, "The usual buttons are back."},
};
constexpr item sound_items[] = {
    {"Sound", item_kind::cycle, "sound", 0, on_off},
    {"Volume", item_kind::slider, "volume", 0, {}, "%", true, true},
    {"Defaults", item_kind::defaults, {}, 2},
};
constexpr item display_items[] = {
    {"Full screen", item_kind::cycle, "fullscreen", 0, yes_no},
    {"Window size", item_kind::cycle, "window", 0, window_sizes},
    {"Scaling", item_kind::cycle, "scaling", 0, scalings},
    {"Frames a second", item_kind::cycle, "fps", 0, frame_rates},
    {"Defaults", item_kind::defaults, {}, 1},
};
constexpr item mod_items[] = {
    {{}, item_kind::mod_choice, "mod"},
};
// The mods page lists this many; --list-mods gives them all.
constexpr int mods_shown = 10;

// By page, in the order of enum page.
const page_layout pages[] = {
    {"Main menu", 24, 5, 32, 13, 27, 27, 26, 7, menu_items,
     "\x18\x19 choose   Enter: open   Esc: leave   (a pad: d-pad, buttons 1 and 2)",
     "The game's rules stay as they are: only the keys and the look change.", 20, true, bright, {},
     extra::settings_file},
    {"Controls", 6, 1, 68, 21, 9, 30, 19, 3, control_items,
     "\x18\x19 action   \x1B\x1A key   Enter: new key   Delete: no key   Esc: back", {}, 0, true, plain,
     " the window's own ", extra::key_headings},
    {"Gamepad", 14, 2, 52, 11, 17, 36, 26, 4, gamepad_items,
     "\x18\x19 choose   Enter: press the button   \x1B\x1A dead zone   Delete: none   Esc: back", {}, 0, false,
     bright, {}, extra::pad_view},
    {"Sound", 18, 5, 44, 9, 21, 36, 22, 7, sound_items, "\x18\x19 choose   \x1B\x1A or Enter: change   Esc: back",
     "Each change of the volume plays a sound at the new level.", 16},
    {"Display", 16, 5, 48, 11, 19, 38, 23, 7, display_items, "\x18\x19 choose   \x1B\x1A or Enter: change   Esc: back",
     "The full screen key (Controls) still switches while playing.", 17},
    {"Mods", 4, 2, 72, 15, 6, 0, 0, 4, mod_items, "\x18\x19 choose   Enter: play this one   Esc: back", {}, 0, false,
     bright, {}, extra::mod_details},
};

// A line of a page: an item, and for an action's keys the action; where it is drawn.
struct row {
    const item* what;
    const named_setting* setting = nullptr;
    int action = -1;
    int y = 0;
    int mod = -1;  // a mod's row: its place among the mods found; None is -1
};

// The page's items as lines: an action's keys is a line an action, the window's own actions after a gap.
std::vector<row> rows_of(const page_layout& p, const std::vector<mod_info>& mods) {
    std::vector<row> rows;
    int y = p.first_y;
    for (const item& it : p.items) {
        if (it.kind == item_kind::mod_choice) {
            const int shown = std::min(static_cast<int>(mods.size()), mods_shown);
            for (int m = -1; m < shown; ++m) rows.push_back({&it, find_setting(it.setting), -1, y++, m});
            continue;
        }
        if (it.kind == item_kind::action_keys) {
            for (int a = 0; a < platform::action_count; ++a) {
                if (a > 0 && platform::action_info(a).game_byte == 0 && platform::action_info(a - 1).game_byte != 0)
                    ++y;
                rows.push_back({&it, find_setting(std::string(it.setting) + std::string(platform::action_info(a).setting)),
                                a, y++});
            }
            continue;
        }
        y += it.gap;
        rows.push_back({&it, it.setting.empty() ? nullptr : find_setting(it.setting), -1, y++});
    }
    return rows;
}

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
    setup_screen(options& settings, const std::string& path, const std::vector<mod_info>& mods)
        : saved_(settings), work_(settings), path_(path), mods_(mods) {
        for (const page_layout& p : pages) rows_.push_back(rows_of(p, mods_));
    }

    setup_end run() {
        for (;;) {
            draw();
            const input in = next_input();
            if (auto end = act(in)) return *end;
            // Asked for a key, the window's own keys (a screenshot, full screen) are answers too.
            platform::capture_keys(asking_ && here().what->kind == item_kind::action_keys);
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
    const std::vector<mod_info>& mods_;
    std::vector<std::vector<row>> rows_;  // by page
    page page_ = page::menu;
    int row_ = 0, column_ = 0;
    int menu_row_ = 0;
    bool asking_ = false;          // waiting for a key or a pad button
    int taken_from_ = -1;          // a key in use elsewhere: the action it belongs to, while the player decides
    platform::BoundKey wanted_{};  // that key
    std::string message_;
    bool e0_ = false, alt_ = false;
    platform::BoundKey alt_pressed_{};  // an Alt key held while asking for a key, with nothing else yet
    uint32_t pad_held_ = 0;        // the pad's buttons held when asking began: a new press is the answer
    platform::GamePortStick last_stick_{};
    uint64_t stick_moved_at_ = 0;
    std::unique_ptr<dsound::TSOUND> sample_;

    const page_layout& layout() const { return pages[static_cast<int>(page_)]; }
    const std::vector<row>& rows() const { return rows_[static_cast<int>(page_)]; }
    const row& here() const { return rows()[row_]; }

    // ----- input ---------------------------------------------------------------------------------------

    input key_input() {
        // In the order of platform::MenuMove.
        static constexpr input::kind_t moves[] = {input::none,  input::up,     input::down, input::left,
                                                  input::right, input::choose, input::back, input::clear};
        while (!key_bytes.empty()) {
            const uint8_t b = key_bytes.front();
            key_bytes.pop_front();
            const bool extended = e0_;
            platform::PressedKey press;
            if (!platform::read_key_byte(b, e0_, alt_, press)) {
                // An Alt let go with no key pressed while it was held: the answer is that Alt key itself.
                if (b == 0xB8 && alt_pressed_.make && alt_pressed_.extended == extended) {
                    input in;
                    in.key = std::exchange(alt_pressed_, {});
                    return in;
                }
                continue;
            }
            // Asked for a key, Alt waits for the key it goes with (Alt+F), else it is the answer when let go.
            const bool alt_key = press.key.make == 0x38;
            if (asking_ && alt_key) {
                alt_pressed_ = {press.key.make, press.key.extended, false};
                continue;
            }
            alt_pressed_ = {};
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
            if (asking_ && here().what->kind == item_kind::pad_button) {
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
            if (layout().extras == extra::pad_view && platform::milliseconds() - drawn_at >= 50) {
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
        const int count = static_cast<int>(rows().size());
        switch (in.kind) {
            case input::up: row_ = (row_ + count - 1) % count; break;
            case input::down: row_ = (row_ + 1) % count; break;
            case input::back:
                if (page_ == page::menu) {
                    // Escape goes to "Quit without saving" first, and leaves from there.
                    if (here().what->kind == item_kind::quit) return setup_end::quit;
                    for (int r = 0; r < count; ++r)
                        if (rows()[r].what->kind == item_kind::quit) row_ = r;
                } else {
                    page_ = page::menu;
                    row_ = menu_row_;
                }
                break;
            case input::left:
            case input::right:
            case input::choose:
            case input::clear: {
                auto end = act_on_row(in);
                if (platform::pad_settings() != work_.pad) platform::set_pad_settings(work_.pad);
                return end;
            }
            default: break;
        }
        return std::nullopt;
    }

    std::optional<setup_end> act_on_row(const input& in) {
        const row& r = here();
        const int step = in.kind == input::left ? -1 : 1;
        switch (r.what->kind) {
            case item_kind::open_page:
                if (in.kind != input::choose) break;
                menu_row_ = row_;
                page_ = r.what->opens;
                row_ = column_ = 0;
                break;
            case item_kind::quit:
                if (in.kind == input::choose) return setup_end::quit;
                break;
            case item_kind::save_and_play:
            case item_kind::save_and_quit:
                if (in.kind != input::choose) break;
                if (std::string error; !save_settings(path_, work_, error)) {
                    message_ = "Not saved: " + error;
                    // The reason must show: a long path is on the menu's line already.
                    if (const auto at = message_.find(path_); message_.size() > columns && at != std::string::npos)
                        message_.replace(at, path_.size(), "the settings file");
                    break;
                }
                saved_ = work_;
                return r.what->kind == item_kind::save_and_play ? setup_end::play : setup_end::quit;
            case item_kind::cycle:
                if (in.kind != input::clear) step_through(r, step);
                break;
            case item_kind::slider:
                if (in.kind == input::left || in.kind == input::right) {
                    const std::string now = setting_text(*r.setting, work_);
                    const int value = std::clamp(std::atoi(now.c_str()) + 5 * step, r.setting->row->low,
                                                 r.setting->row->high);
                    set(r, std::to_string(value));
                }
                break;
            case item_kind::pad_button:
                if (in.kind == input::clear) {
                    set(r, "none");
                } else if (in.kind == input::choose) {
                    asking_ = true;
                    pad_held_ = platform::read_pad().buttons;
                    message_ = "Press the pad's button for " + std::string(r.what->label) +
                               " (Esc: leave it, Delete: none)";
                }
                break;
            case item_kind::action_keys:
                if (in.kind == input::left || in.kind == input::right) {
                    column_ = 1 - column_;
                } else if (in.kind == input::clear) {
                    auto& keys = work_.keys[r.action];
                    keys[column_] = {};
                    if (column_ == 0) std::swap(keys[0], keys[1]);
                } else {
                    asking_ = true;
                    message_ = "Press the new key for " + std::string(platform::action_info(r.action).title) +
                               " (Esc: leave it as it is)";
                }
                break;
            case item_kind::mod_choice:
                if (in.kind != input::choose) break;
                work_.mod = r.mod < 0 ? std::string() : mods_[r.mod].name;
                message_ = r.mod < 0 ? "The game's own data from the next game on."
                                     : "The mod " + mods_[r.mod].name + " from the next game on.";
                break;
            case item_kind::defaults:
                if (in.kind != input::choose) break;
                for (const row& other : rows())
                    if (other.setting) copy_setting(*other.setting, options{}, work_);
                platform::set_device_volume(work_.volume);
                message_ = std::string(r.what->message);
                break;
        }
        return std::nullopt;
    }

    // A setting given a value of its own spelling, and what the change does at once.
    void set(const row& r, const std::string& value) {
        std::string why;
        read_setting(*r.setting, value, work_, why);
        if (r.what->plays) {
            platform::set_device_volume(work_.volume);
            play_sample();
        }
    }

    // The next or the previous of the listed values; from a value not listed (written by hand), the default.
    void step_through(const row& r, int step) {
        const auto values = r.what->values;
        const int n = static_cast<int>(values.size());
        const std::string now = setting_text(*r.setting, work_), usual = setting_text(*r.setting, options{});
        int at = -1, fallback = 0;
        for (int i = 0; i < n; ++i) {
            if (values[i].value == now) at = i;
            if (values[i].value == usual) fallback = i;
        }
        set(r, std::string(values[at < 0 ? fallback : (at + step + n) % n].value));
    }

    // The value as the screen shows it.
    std::string shown(const row& r) const {
        const std::string value = setting_text(*r.setting, work_);
        for (const shown_value& v : r.what->values)
            if (v.value == value) return std::string(v.shown);
        if (r.what->kind == item_kind::pad_button) {
            const int b = value == "none" ? -1 : std::atoi(value.c_str());
            return platform::pad_button_name(b) + (b >= 0 ? " (" + value + ")" : "");
        }
        if (r.setting->row->kind == setting_kind::size) {
            const auto x = value.find('x');
            return value.substr(0, x) + " x " + value.substr(x + 1);
        }
        return value + std::string(r.what->unit);
    }

    void answer(const input& in) {
        const row& r = here();
        if (r.what->kind == item_kind::pad_button) {
            if (in.kind == input::pad_button) set(r, std::to_string(in.button));
            else if (in.kind == input::clear) set(r, "none");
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
        if (platform::action_info(r.action).game_byte != 0) k.alt = false;
        wanted_ = k;
        for (int a = 0; a < platform::action_count; ++a) {
            if (a == r.action) continue;
            if (std::find(work_.keys[a].begin(), work_.keys[a].end(), k) != work_.keys[a].end()) {
                taken_from_ = a;
                message_ = platform::key_name(k) + " is a key of " + std::string(platform::action_info(a).title) +
                           ". Enter: give it to " + std::string(platform::action_info(r.action).title) +
                           " instead. Esc: leave it.";
                return;
            }
        }
        give_key(false);
    }

    void give_key(bool take) {
        const int action = here().action;
        if (take) {
            auto& other = work_.keys[taken_from_];
            for (auto& k : other)
                if (k == wanted_) k = {};
            if (!other[0].make) std::swap(other[0], other[1]);
            message_ = platform::key_name(wanted_) + " is now a key of " +
                       std::string(platform::action_info(action).title) + " only.";
        }
        auto& keys = work_.keys[action];
        // The same key twice in one action is once.
        if (keys[1 - column_] == wanted_) keys[1 - column_] = {};
        keys[column_] = wanted_;
        if (!keys[0].make) std::swap(keys[0], keys[1]);
    }

    // ----- the picture ---------------------------------------------------------------------------------

    void draw() {
        const page_layout& p = layout();
        for (int y = 0; y < 25; ++y) put(0, y, std::string(columns, ' '), plain);
        put(0, 0, std::string(columns, ' '), bar);
        put_centred(0, "Zmarlo Setup", bar);
        box(p.box_x, p.box_y, p.box_w, p.box_h, std::string(p.title));
        int last_y = -1;
        for (int i = 0; i < static_cast<int>(rows().size()); ++i) {
            const row& r = rows()[i];
            if (p.ruled && last_y >= 0 && r.y > last_y + 1) {
                put(p.box_x + 1, r.y - 1, std::string(p.box_w - 2, '\xC4'), p.rule_colour);
                if (!p.rule_title.empty()) put(p.label_x, r.y - 1, std::string(p.rule_title), p.rule_colour);
            }
            last_y = r.y;
            draw_row(p, r, row_ == i);
        }
        if (!p.note.empty()) put_centred(p.note_y, std::string(p.note), plain);
        switch (p.extras) {
            case extra::settings_file: draw_settings_file(); break;
            case extra::key_headings:
                put(p.label_x, p.first_y - 1, "Action", heading);
                put(p.value_x + 1, p.first_y - 1, "Key 1", heading);
                put(p.value_x + 22, p.first_y - 1, "Key 2", heading);
                break;
            case extra::pad_view: draw_pad_view(); break;
            case extra::mod_details: draw_mod_details(p); break;
            case extra::none: break;
        }
        if (!message_.empty()) put_centred(22, message_.substr(0, columns), asking_ ? asking : heading);
        put(0, 24, std::string(columns, ' '), bar);
        put(1, 24, help(), bar);
        platform::console_set_cursor(-1, -1);
        platform::console_show();
    }

    std::string help() const {
        if (asking_)
            return here().what->kind == item_kind::pad_button ? "Button: set it   Delete: none   Esc: leave it"
                                                              : "Any key: set it   Esc: leave it";
        if (taken_from_ >= 0) return "Enter: give the key   Esc: leave it";
        return std::string(layout().help);
    }

    void item_at(int x, int y, int width, const std::string& text, bool on) {
        put(x, y, padded(" " + text, width), on ? chosen : bright);
    }

    void draw_row(const page_layout& p, const row& r, bool on) {
        switch (r.what->kind) {
            case item_kind::open_page:
            case item_kind::save_and_play:
            case item_kind::save_and_quit:
            case item_kind::quit:
            case item_kind::defaults: item_at(p.value_x, r.y, p.value_w, std::string(r.what->label), on); return;
            case item_kind::action_keys:
                put(p.label_x, r.y, padded(std::string(platform::action_info(r.action).title), 20), on ? heading : bright);
                for (int c = 0; c < 2; ++c)
                    put(p.value_x + 21 * c, r.y, padded(" " + platform::key_name(work_.keys[r.action][c]), p.value_w),
                        on && column_ == c ? (asking_ ? asking : chosen) : bright);
                return;
            case item_kind::mod_choice: {
                // The one chosen is marked with a square (the console font has no tick); the title and the author
                // as the mod gives them.
                const std::string name = r.mod < 0 ? std::string() : mods_[r.mod].name;
                std::string text = r.mod < 0 ? "None (the game's own data)" : mods_[r.mod].title;
                if (r.mod >= 0) text = text.empty() ? name : text + " (" + name + ")";
                put(p.label_x, r.y, work_.mod == name ? "\xFE" : " ", heading);
                put(p.label_x + 1, r.y, padded(" " + text, 44).substr(0, 44), on ? chosen : bright);
                put(p.label_x + 46, r.y, padded(r.mod < 0 ? "" : mods_[r.mod].author, 20).substr(0, 20), bright);
                return;
            }
            default: break;
        }
        put(p.label_x, r.y, std::string(r.what->label), bright);
        if (r.what->bar) {
            // The bar keeps its colours; the item chosen is marked beside it.
            const std::string value = setting_text(*r.setting, work_);
            const int full = r.setting->row->high, bars = std::atoi(value.c_str()) * 20 / full;
            put(p.value_x, r.y, on ? "\xAF" : " ", bright);
            put(p.value_x + 1, r.y, std::string(bars, '\xDB'), heading);
            put(p.value_x + 1 + bars, r.y, std::string(20 - bars, '\xB0'), plain);
            put(p.value_x + 22, r.y, value + std::string(r.what->unit), on ? chosen : bright);
            return;
        }
        item_at(p.value_x, r.y, p.value_w, shown(r), on);
        if (on && asking_) put(p.value_x, r.y, padded(" " + shown(r), p.value_w), asking);
    }

    void draw_settings_file() {
        // The file's place, home as ~, cut from the left to fit.
        std::string where = path_;
        const char* home = std::getenv("HOME");
        if (home && home[0] == '/' && where.starts_with(std::string(home) + "/")) where = "~" + where.substr(std::strlen(home));
        if (where.size() > 60) where = "..." + where.substr(where.size() - 57);
        put_centred(21, "Settings: " + where, plain);
    }

    // The mod the player is on: its words, what it replaces and where it is.
    void draw_mod_details(const page_layout& p) {
        put(p.label_x + 2, p.first_y - 1, "Mod", heading);
        put(p.label_x + 46, p.first_y - 1, "Author", heading);
        const int count = static_cast<int>(mods_.size());
        if (count == 0) put(p.label_x + 2, p.first_y + 1, "No mods found (zmarlo --list-mods looks too).", plain);
        if (count > mods_shown)
            put(p.label_x + 2, p.first_y + mods_shown + 1,
                "and " + std::to_string(count - mods_shown) + " more: zmarlo --list-mods, --mod NAME", plain);
        const int m = here().mod;
        if (m < 0) return;
        const mod_info& mod = mods_[m];
        std::string files;
        for (const std::string& f : mod.files) files += (files.empty() ? "" : ", ") + f;
        auto line = [](std::string text) { return text.size() > 76 ? text.substr(0, 73) + "..." : text; };
        put(2, 18, line(mod.description), bright);
        put(2, 19, line("Replaces: " + files), plain);
        put(2, 20, line("Folder: " + mod.folder), plain);
    }

    void draw_pad_view() {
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
};

}  // namespace

setup_end run_setup_screen(options& settings, const std::string& path, const std::vector<mod_info>& mods) {
    // The keys steer the screen as they are; the pad already has the player's buttons.
    const platform::Bindings keys = platform::bindings();
    platform::set_bindings(platform::default_bindings());
    platform::set_pad_settings(settings.pad);
    platform::set_device_volume(settings.volume);
    platform::install_key_decoder(take_key_byte);
    platform::set_video_mode(platform::mode_text);
    setup_screen screen(settings, path, mods);
    if (!settings.nosound && dsound::SCARDSETUP(0, 0)) screen.load_sample();
    const setup_end end = screen.run();
    platform::capture_keys(false);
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
