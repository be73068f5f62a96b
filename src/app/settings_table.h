// The player's settings, one row a setting: its name in the settings file, where it lives in options, its
// kind and range, the comment the default file carries and, for the settings that are also options, the
// option's line in --help. Reading and writing the file, its defaults, --help and the setup screen all
// come from this table. A setting's default is the value its member of options starts with.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"

namespace app {

enum class setting_kind {
    flag,         // one of two words (yes/no, on/off): the member true for the first, or for the second when inverted
    number,       // a whole number from low to high
    size,         // WIDTHxHEIGHT, at least low x low2, at most high each; none asked (0) writes as the usual size
    choice,       // one of the words; the member is an enumeration in the words' order
    pad_button,   // a pad button's number from low to high, or none (-1)
    action_keys,  // an action's keys, at most two by name, or none: one row stands for key.ACTION of every action
    text,         // any one line; empty for none
};

// A setting that is also a command-line option: its line in --help.
struct option_line {
    std::string_view name;      // "--fps"
    std::string_view argument;  // "N"; empty for a switch
    std::string_view text;      // what it does
    std::string_view given;     // a switch: the value it gives the setting
};

struct setting {
    std::string_view name;  // an action's keys: the prefix, "key."
    setting_kind kind;
    // Where it lives in options; the kind says which of these it uses.
    bool options::* flag = nullptr;
    bool inverted = false;
    int options::* number = nullptr;                    // number or size (the width)
    int options::* height = nullptr;                    // size
    int platform::PadSettings::* pad = nullptr;         // number or pad_button, in options::pad
    platform::ScaleMode options::* scaling = nullptr;  // choice
    std::string options::* text = nullptr;             // text
    int low = 0, high = 0, low2 = 0;
    std::array<std::string_view, 2> words{};  // flag, choice
    std::string_view size_unset;              // size: what none asked (0x0) is written as
    // The default file's lines before the setting (from '#', each with its line end); whether the default file
    // then has the setting's own line.
    std::string_view comment;
    bool in_default_file = true;
    option_line option{};
    bool shapes_window = false;  // the window opens with it: a change means opening the window again
};

std::span<const setting> settings_table();

// One setting of the file as named there: a row of the table, and for an action's keys the action.
struct named_setting {
    std::string name;
    const setting* row = nullptr;
    int action = -1;
};
// Every setting by name, in the table's order (the actions' keys in the actions' order).
const std::vector<named_setting>& named_settings();
// The setting of this name; nullptr for none.
const named_setting* find_setting(std::string_view name);
// The setting this command-line option ("--fps") sets; nullptr for none.
const named_setting* option_setting(std::string_view option_name);

// Whether a and b differ in a setting the window opens with.
bool window_settings_differ(const options& a, const options& b);
// The value as the file writes it.
std::string setting_text(const named_setting& s, const options& opts);
// Takes the value from text; false when text is none of the setting's values, with why: the whole complaint
// as a warning gives it ("fps wants a number from 0 to 1000, not 'x'", "key.fire: no key is called 'x'").
// opts is left as it was then.
bool read_setting(const named_setting& s, std::string_view text, options& opts, std::string& why);
// Gives the setting the value it has in from.
void copy_setting(const named_setting& s, const options& from, options& to);
// What the setting takes, as a warning names it ("a number from 0 to 1000"); empty for an action's keys.
std::string setting_wants(const setting& row);

// The default file, with the comments.
std::string default_settings_text();
// The setting's line in --help: "  --fps N              frames a second (...)\n"; empty when it is no option.
std::string option_help(std::string_view setting_name);

}  // namespace app
