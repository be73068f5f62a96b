/*
 * Describes every player setting as one row of a constant table, built at compile time by small
 * helpers that fill in a setting and then add its comment and command-line option. The rest of the
 * program reaches options only through the table's member pointers: setting_text turns a member
 * into the file's words, read_setting parses the words back, and copy_setting moves a value
 * between two options. named_settings expands the table once into the names the file uses, with
 * the one action_keys row becoming a key.ACTION name for each action. Lookups,
 * window_settings_differ, default_settings_text and option_help all work from that list or from
 * the table.
 */
#include "app/settings_table.h"

#include <algorithm>
#include <charconv>

#include "app/settings.h"

namespace app {

namespace {

using kind = setting_kind;

// A row of each kind; note() and option() add the default file's comment and the option's line.
constexpr setting flag(std::string_view name, bool options::* member, std::string_view yes, std::string_view no,
                       bool inverted = false) {
    // Every member not set here keeps its default, so the member pointers for other kinds stay
    // null and in_default_file stays true; number_of depends on pad being null for rows that live
    // directly in options.
    setting s{};
    s.name = name, s.kind = kind::flag, s.flag = member, s.words = {yes, no}, s.inverted = inverted;
    return s;
}
constexpr setting number(std::string_view name, int options::* member, int low, int high) {
    setting s{};
    s.name = name, s.kind = kind::number, s.number = member, s.low = low, s.high = high;
    return s;
}
constexpr setting dimensions(std::string_view name, int options::* width, int options::* height, int low_w, int low_h,
                       int high, std::string_view unset) {
    setting s{};
    s.name = name, s.kind = kind::size, s.number = width, s.height = height;
    s.low = low_w, s.low2 = low_h, s.high = high, s.size_unset = unset;
    return s;
}
constexpr setting choice(std::string_view name, platform::ScaleMode options::* member, std::string_view first,
                         std::string_view second) {
    setting s{};
    s.name = name, s.kind = kind::choice, s.scaling = member, s.words = {first, second};
    return s;
}
// The pad's settings are for the file and the setup screen only: the default file names them in a comment.
constexpr setting pad(std::string_view name, int platform::PadSettings::* member, setting_kind k, int low, int high) {
    setting s{};
    // Of the pad rows only pad.fire has a note, so the default file gets the gamepad comment once
    // and no pad.* lines of its own.
    s.name = name, s.kind = k, s.pad = member, s.low = low, s.high = high, s.in_default_file = false;
    return s;
}
// Written to the file only when set: the default file has its comment alone.
constexpr setting text(std::string_view name, std::string options::* member) {
    setting s{};
    s.name = name, s.kind = kind::text, s.text = member, s.in_default_file = false;
    return s;
}
constexpr setting action_keys(std::string_view prefix) {
    setting s{};
    s.name = prefix, s.kind = kind::action_keys, s.in_default_file = false;
    return s;
}
// Rows marked here are the ones window_settings_differ compares.
constexpr setting shapes_window(setting s) {
    s.shapes_window = true;
    return s;
}
constexpr setting note(setting s, std::string_view comment) {
    s.comment = comment;
    return s;
}
constexpr setting option(setting s, std::string_view name, std::string_view argument, std::string_view text,
                         std::string_view given = {}) {
    s.option = {name, argument, text, given};
    return s;
}

// The table. A new setting is a member of options with its default, a row here, and the code that uses it.
const setting table[] = {
    option(note(shapes_window(flag("fullscreen", &options::fullscreen, "yes", "no")),
                "# Start in full screen: yes or no (Alt+Enter switches while playing).\n"),
           "--fullscreen", "", "start in full screen", "yes"),
    option(note(shapes_window(dimensions("window", &options::window_w, &options::window_h, 320, 240, 16384,
                                         "1280x960")),
                "# Window size in pixels when not in full screen, WIDTHxHEIGHT (at least 320x240).\n"),
           "--window", "WxH", "start in a window of this size"),
    option(note(number("fps", &options::fps, 0, 1000),
                "# Frames a second: 35 is the game's pace; 0 runs as fast as the machine can.\n"),
           "--fps", "N", "frames a second (default 35; 0 runs unpaced)"),
    option(note(flag("sound", &options::nosound, "on", "off", true),
                "# Sound (the effects and the intro's voice): on or off.\n"),
           "--nosound", "", "as if there were no sound card", "off"),
    option(note(shapes_window(choice("scaling", &options::scaling, "sharp", "whole")),
                "# How the picture fills the window: sharp (4:3 as on a VGA monitor, pixels kept crisp)\n"
                "# or whole (whole multiples of the pixels only, as near 4:3 as they allow).\n"),
           "--scaling", "MODE", "sharp (4:3, the default) or whole (whole multiples only)"),
    note(number("volume", &options::volume, 0, 100), "# Sound volume, 0 to 100 (percent).\n"),
    note(action_keys("key."),
         "# Keys: key.ACTION = KEY or KEY, KEY (zmarlo --setup sets them; the manual names every key). Actions:\n"
         "# left right jump jump_left jump_right down fire pause detail darker brighter nake simmer quit\n"
         "# fullscreen screenshot. An action not named here keeps its usual keys, for example:\n"
         "# key.fire = Space, Left Ctrl\n"),
    note(pad("pad.fire", &platform::PadSettings::fire, kind::pad_button, 0, 31),
         "# Gamepad: pad.fire, pad.button2, pad.pause, pad.quit = a button's number (0 A, 1 B, 2 X, 3 Y,\n"
         "# 4 Back, 6 Start, ...) or none; pad.deadzone = 0 to 90 (percent of the stick's travel).\n"),
    pad("pad.button2", &platform::PadSettings::button2, kind::pad_button, 0, 31),
    pad("pad.pause", &platform::PadSettings::pause, kind::pad_button, 0, 31),
    pad("pad.quit", &platform::PadSettings::quit, kind::pad_button, 0, 31),
    pad("pad.deadzone", &platform::PadSettings::dead_zone, kind::number, 0, 90),
    option(note(text("mod", &options::mod),
                "# A mod to play, by its name or its folder: mod = NAME (zmarlo --list-mods lists them; the setup\n"
                "# screen's Mods page chooses one). None: the game's own data.\n"),
           "--mod", "NAME", "play this mod: a name --list-mods gives, or a folder"),
};

// Trims spaces and tabs at both ends, and a carriage return at the end, so a line from a file with
// CRLF endings reads the same as one with LF endings.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Writes value only when all of text is one whole number within low to high; otherwise value stays
// unchanged. For example "35" with 0 to 1000 gives 35, while "35x" fails because end stops before
// the x, and "-5" parses but is below low.
bool read_number(std::string_view text, int& value, int low, int high) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
    value = v;
    return true;
}

// Accepts either word pair, whatever words the row writes, so "yes" works for sound and "off"
// works for fullscreen.
bool yes_no(std::string_view text, bool& value) {
    for (std::string_view yes : {"yes", "on", "true", "1"})
        if (text == yes) return value = true, true;
    for (std::string_view no : {"no", "off", "false", "0"})
        if (text == no) return value = false, true;
    return false;
}

// Up to two keys, by name, separated by commas; "none" for no key. The game's actions take keys alone,
// the window's may have Alt with them.
bool read_keys(std::string_view text, int action, platform::ActionKeys& keys, std::string& why) {
    // Keys collect in a local copy and reach keys only at the end, so a bad name leaves the
    // action's keys as they were; "none" leaves the copy empty.
    platform::ActionKeys read{};
    int count = 0;
    if (text != "none") {
        while (true) {
            const auto comma = text.find(',');
            // With no comma, substr(0, npos) takes the rest of the text. For example "Space, Left
            // Ctrl" gives "Space", then the remainder " Left Ctrl" trims to "Left Ctrl", and the
            // loop stops.
            const std::string_view name = trim(text.substr(0, comma));
            platform::BoundKey k;
            if (!platform::key_from_name(name, k)) {
                why = "no key is called " + echoed(name);
                return false;
            }
            // A game_byte of 0 marks one of the window's own actions; those are the only actions
            // allowed to take Alt with a key.
            if (k.alt && platform::action_info(action).game_byte != 0) {
                why = "the game takes its keys without Alt, not " + echoed(name);
                return false;
            }
            // This is checked only once a further valid key has been read, so the complaint quotes
            // the remainder of the text starting at the extra key.
            if (count == platform::keys_per_action) {
                why = "at most two keys, not " + echoed(text);
                return false;
            }
            read[count++] = k;
            if (comma == std::string_view::npos) break;
            text.remove_prefix(comma + 1);
        }
    }
    // On success the whole action is replaced, so a single key clears the action's second key.
    keys = read;
    return true;
}

// The row's number: in options or in its pad settings.
int& number_of(const setting& row, options& opts) { return row.pad ? opts.pad.*row.pad : opts.*row.number; }
// The const overload reads the value; the other returns a reference so read_number and
// copy_setting can write straight into the member.
int number_of(const setting& row, const options& opts) { return row.pad ? opts.pad.*row.pad : opts.*row.number; }

}  // namespace

std::span<const setting> settings_table() { return table; }

// Built on first call and kept; the entries point into the static table, so those pointers stay
// valid for the life of the program.
const std::vector<named_setting>& named_settings() {
    static const std::vector<named_setting> all = [] {
        std::vector<named_setting> out;
        for (const setting& row : table) {
            if (row.kind != kind::action_keys) {
                out.push_back({std::string(row.name), &row});
                continue;
            }
            // For example the prefix "key." joined with an action's setting name gives "key.fire",
            // and the entry records the action's index.
            for (int a = 0; a < platform::action_count; ++a)
                out.push_back({std::string(row.name) + std::string(platform::action_info(a).setting), &row, a});
        }
        return out;
    }();
    return all;
}

const named_setting* find_setting(std::string_view name) {
    for (const auto& s : named_settings())
        if (s.name == name) return &s;
    return nullptr;
}

// Compares the written text, not the raw members. For example a window of 0x0 writes as
// "1280x960", so it counts as equal to an explicit 1280x960.
bool window_settings_differ(const options& a, const options& b) {
    for (const auto& s : named_settings())
        if (s.row->shapes_window && setting_text(s, a) != setting_text(s, b)) return true;
    return false;
}

// The empty-name check keeps an empty option_name from matching a row that has no option.
const named_setting* option_setting(std::string_view option_name) {
    for (const auto& s : named_settings())
        if (!s.row->option.name.empty() && s.row->option.name == option_name) return &s;
    return nullptr;
}

// Returns nothing for action keys, because read_setting takes the complaint for those from
// read_keys instead.
std::string setting_wants(const setting& row) {
    switch (row.kind) {
        case kind::flag:
        case kind::choice: return std::string(row.words[0]) + " or " + std::string(row.words[1]);
        case kind::number: return "a number from " + std::to_string(row.low) + " to " + std::to_string(row.high);
        case kind::size:
            return "WIDTHxHEIGHT of at least " + std::to_string(row.low) + "x" + std::to_string(row.low2);
        case kind::pad_button:
            return "a button's number from " + std::to_string(row.low) + " to " + std::to_string(row.high) +
                   ", or none";
        case kind::text: return "one line";
        case kind::action_keys: break;
    }
    return {};
}

std::string setting_text(const named_setting& s, const options& opts) {
    const setting& row = *s.row;
    switch (row.kind) {
        // The inverted row maps words the other way. For sound, nosound false gives false != true,
        // which is index 0, "on"; nosound true gives "off".
        case kind::flag: return std::string(row.words[opts.*row.flag != row.inverted ? 0 : 1]);
        case kind::number: return std::to_string(number_of(row, opts));
        case kind::size: {
            // A width or height of 0 means no size was asked for, and the row's size_unset text is
            // written in its place.
            const int w = opts.*row.number, h = opts.*row.height;
            return w > 0 && h > 0 ? std::to_string(w) + "x" + std::to_string(h) : std::string(row.size_unset);
        }
        // The enumeration's value is the index into words, so sharp and whole must stay in the
        // enumeration's order.
        case kind::choice: return std::string(row.words[static_cast<int>(opts.*row.scaling)]);
        case kind::pad_button: {
            const int button = number_of(row, opts);
            return button < 0 ? "none" : std::to_string(button);
        }
        case kind::action_keys: return keys_text(opts.keys[s.action]);
        case kind::text: return opts.*row.text;
    }
    return {};
}

bool read_setting(const named_setting& s, std::string_view text, options& opts, std::string& why) {
    const setting& row = *s.row;
    bool good = false;
    switch (row.kind) {
        // Reading reverses setting_text. "off" for sound gives first false, and nosound becomes
        // false != true, which is true.
        case kind::flag: {
            bool first = false;
            // Either pair of words, and true and false, 1 and 0, as the file always took them.
            if ((good = yes_no(text, first))) opts.*row.flag = first != row.inverted;
            break;
        }
        case kind::number: good = read_number(text, number_of(row, opts), row.low, row.high); break;
        case kind::size: {
            // Splits at the first 'x': "1280x960" checks 1280 against 320 to high and 960 against
            // low2 (240) to high. Both members are written only when both parts pass.
            const auto x = text.find('x');
            int w = 0, h = 0;
            good = x != std::string_view::npos && read_number(text.substr(0, x), w, row.low, row.high) &&
                   read_number(text.substr(x + 1), h, row.low2, row.high);
            if (good) opts.*row.number = w, opts.*row.height = h;
            break;
        }
        case kind::choice:
            // The matching word's index becomes the enumeration value, mirroring setting_text.
            for (std::size_t i = 0; i < row.words.size(); ++i)
                if (text == row.words[i]) opts.*row.scaling = static_cast<platform::ScaleMode>(i), good = true;
            break;
        case kind::pad_button:
            // "none" is stored as -1, which setting_text writes back as "none".
            if (text == "none") number_of(row, opts) = -1, good = true;
            else good = read_number(text, number_of(row, opts), row.low, row.high);
            break;
        case kind::text:
            // A text value is one line, so a line break anywhere rejects it; an empty value is
            // accepted and means none.
            good = text.find_first_of("\r\n") == std::string_view::npos;
            if (good) opts.*row.text = std::string(text);
            break;
        case kind::action_keys:
            // For action keys the complaint comes from read_keys, prefixed with the setting's
            // name, as in "key.fire: no key is called 'x'".
            if (read_keys(text, s.action, opts.keys[s.action], why)) return true;
            why = s.name + ": " + why;
            return false;
    }
    // Builds the complaint from the row's wanted values, such as "fps wants a number from 0 to
    // 1000, not 'x'".
    if (!good) why = s.name + " wants " + setting_wants(row) + ", not " + echoed(text);
    return good;
}

// Copies the raw members rather than going through the text, so values the file cannot spell, such
// as a 0x0 window, carry over unchanged.
void copy_setting(const named_setting& s, const options& from, options& to) {
    const setting& row = *s.row;
    switch (row.kind) {
        case kind::flag: to.*row.flag = from.*row.flag; break;
        case kind::number:
        case kind::pad_button: number_of(row, to) = number_of(row, from); break;
        case kind::size:
            to.*row.number = from.*row.number;
            to.*row.height = from.*row.height;
            break;
        case kind::choice: to.*row.scaling = from.*row.scaling; break;
        case kind::action_keys: to.keys[s.action] = from.keys[s.action]; break;
        case kind::text: to.*row.text = from.*row.text; break;
    }
}

// Each row with a comment adds a blank line and its comment; the setting's own line follows only
// when in_default_file is set, using the value from a default-constructed options.
std::string default_settings_text() {
    std::string text =
        "# Zmarlo settings. One setting a line, NAME = VALUE; '#' starts a comment.\n"
        "# Options given on the command line win over these. Delete this file to get the defaults back.\n";
    const options defaults;
    for (const setting& row : table) {
        if (row.comment.empty()) continue;
        text += "\n" + std::string(row.comment);
        if (row.in_default_file) {
            // Dereferencing is sound here because every non-action row appears in named_settings
            // under its own name, and the action_keys row is never in_default_file.
            const named_setting& s = *find_setting(row.name);
            text += s.name + " = " + setting_text(s, defaults) + "\n";
        }
    }
    return text;
}

std::string option_help(std::string_view setting_name) {
    for (const setting& row : table) {
        if (row.name != setting_name || row.option.name.empty()) continue;
        std::string left = std::string(row.option.name);
        if (!row.option.argument.empty()) left += " " + std::string(row.option.argument);
        // Pads the option and its argument to 21 columns, but always with at least one space. For
        // example "--fps N" (7 characters) puts its text at column 23 including the two leading
        // spaces, while a 25-character left part would take 26.
        left.resize(std::max<std::size_t>(left.size() + 1, 21), ' ');
        return "  " + left + std::string(row.option.text) + "\n";
    }
    return {};
}

}  // namespace app
