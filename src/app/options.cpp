/*
 * Turns the command line into options and checks what it names. command_line::read walks the
 * arguments once, validating each and storing one closure per option. over then applies those
 * closures, in the order given, to a copy of a base options value, so one reading can be laid over
 * the defaults, the settings file's values or what the setup screen left. parse_options does both
 * steps in one call. The remaining functions serve start-up: the usage text, the version line,
 * choosing the data folder and describing a missing map, refusing two run files that are one file,
 * and quoting outside text for messages.
 */
#include "app/options.h"

#include <charconv>
#include <cstdio>
#include <vector>
#include <string>
#include <filesystem>
#include <string_view>

#include "app/settings_table.h"
#include "platform/os.h"
#include "platform/platform.h"
#include "platform/utf8_path.h"

namespace app {

namespace {

// Accepts the text only when all of it is one number within [low, high], and leaves value
// untouched on any failure. With uint32_t, "12x" fails because from_chars stops before the x, and
// "4294967296" fails as out of range instead of wrapping.
template <typename T>
bool parse_number(std::string_view text, T& value, T low, T high) {
    if (text.empty()) return false;
    T v{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
    value = v;
    return true;
}

// A heading and its words, wrapped under it at 80 columns.
std::string wrapped(const std::string& heading, const std::string& words) {
    // Each line starts with one space and gains " word" per word, so every word sits two spaces in
    // from the margin.
    std::string out = heading + "\n", line = " ";
    std::size_t from = 0;
    while (from < words.size()) {
        std::size_t to = words.find(' ', from);
        if (to == std::string::npos) to = words.size();
        const std::string word = words.substr(from, to - from);
        // Breaks before a word that would take the line past 79 characters. A line of 75
        // characters still takes a 3-letter word (75 + 1 + 3 = 79) but not a 4-letter one.
        if (line.size() + 1 + word.size() > 79) {
            out += line + "\n";
            line = " ";
        }
        line += " " + word;
        // Two spaces in a row give an empty word, which adds a lone space to the line. Stepping
        // past the last space ends the loop.
        from = to + 1;
    }
    return out + line + "\n";
}

}  // namespace

const char* usage() {
    // Built on the first call and kept in a function-local static, so the returned pointer stays
    // valid for the rest of the program. The parts taken from option_help and the platform are
    // fixed at that first call.
    static const std::string text = std::string(
           "usage: zmarlo [--headless] [--skip-intro] [--seed N] [--script FILE] [--trace FILE]\n"
           "              [--record FILE] [--playdemo FILE] [--timedemo FILE]\n"
           "              [--frames N] [--screenshot F:FILE.png]... [--fps N] [--data DIR] [--nosound]\n"
           "              [--sound-stats] [--fullscreen] [--window WxH] [--scaling sharp|whole] [--setup]\n"
           "              [--mod NAME] [--list-mods] [--help] [--version]\n"
           "  --headless           no window and no sound\n"
           "  --skip-intro         no intro screens, joystick question or title sequence\n"
           "  --seed N             random seed instead of the clock (0 to 4294967295)\n"
           "  --script FILE        events, one a line, at WHEN: a play frame, or @MS, milliseconds on the\n"
           "                       game's clock since the start, which reaches the intro's waits too:\n"
           "                       WHEN down|up|tap KEY, WHEN stick 1|2 X Y (X, Y -32768..32767),\n"
           "                       WHEN stick 1|2 off, WHEN button 1|2 1|2 down|up, WHEN quit (closes the\n"
           "                       window), FRAME repeat KEY, FRAME byte HH, FRAME check XXXXXXXX;\n"
           "                       header lines as in a demo (") + platform::manual_name() + std::string(");\n"
           "                       FILE may be a pipe, or - for standard input, as for a demo\n"
           "  --trace FILE         one line of player state per frame\n"
           "  --record FILE        write a demo of the game from its first play frame\n"
           "  --playdemo FILE      replay a demo\n"
           "  --timedemo FILE      replay a demo unpaced, then print frames, seconds and frames a second\n"
           "  --frames N           end after N frames, as the escape key would\n"
           "  --screenshot F:FILE  write the screen as PNG after frame F (repeatable)\n"
           ) + option_help("fps") + std::string(
           "  --data DIR           where the game files are (default: the current folder when it holds\n"
           "                       them, else ") + platform::usual_data_folder() + std::string(")\n"
           ) + option_help("sound") + std::string(
           "                       (without one, ZMARLO_AUDIO_MESSAGES=1 shows the audio library's own lines)\n"
           "  --sound-stats        at the end, how promptly sounds started and the audio device was fed\n"
           ) + option_help("fullscreen") + option_help("window") + option_help("scaling") + std::string(
           "  --setup              the setup screen (keys, gamepad, sound, display, mods) before the game\n"
           ) + option_help("mod") + std::string(
           "  --list-mods          print the mods found, one a line: NAME, folder, title, author, the files\n"
           "                       it replaces, a tab between them\n"
           "  --help               this text\n"
           "  --version            the program's name, version and the system it was built for\n"
           "exit status: 0 when the game ends (Escape, the window closed); 1 when no window opens, a file\n"
           "  could not be written or a replay parted from its recording; 2 for options, scripts, demos or\n"
           "  mods that cannot be used; a run-time error's number when the game stops on one; 128 + the\n"
           "  signal's number when a signal ends it (130 Ctrl-C, 143 kill, 129 hang-up, 141 closed pipe)\n") +
           wrapped("keys a script can press:", platform::key_names());
    return text.c_str();
}

std::string version_line() { return std::string("zmarlo ") + ZM_VERSION + " (" + ZM_HOME_NAME + ")"; }

bool command_line::read(int argc, const char* const* argv, std::string& error) {
    // Clearing lets one command_line be read again without keeping an earlier reading's changes.
    given_.clear();
    // Each option is stored as a change to apply later instead of being written at once, so
    // nothing depends on the base until over is called.
    auto set = [this](auto change) { given_.emplace_back(std::move(change)); };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument as this option's value and moves i past it, so the value is
        // never read as an option of its own. The last argument has no value to take.
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        // An empty name is no file at all, not "none".
        auto named = [&](std::string_view v) {
            if (!v.empty()) return true;
            error = std::string(arg) + " needs a file name, not an empty one";
            return false;
        };
        std::string_view v;
        // The settings that are also options take their values as the settings file does.
        if (const named_setting* s = option_setting(arg)) {
            const option_line& option = s->row->option;
            if (!option.argument.empty() && !value(v)) return false;
            options read;
            // A setting option without an argument is read with its option line's given text. The
            // parsed result is kept in read and copied into the target options only when over
            // runs.
            if (std::string why; !read_setting(*s, option.argument.empty() ? option.given : v, read, why)) {
                error = "--" + why;
                return false;
            }
            set([s, read, windowed = arg == "--window"](options& o) {
                copy_setting(*s, read, o);
                if (windowed) o.fullscreen = false;  // a window's size asks for a window
            });
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            set([](options& o) { o.help = true; });
        } else if (arg == "--version") {
            set([](options& o) { o.version = true; });
        } else if (arg == "--headless") {
            set([](options& o) { o.headless = true; });
        } else if (arg == "--list-mods") {
            set([](options& o) { o.list_mods = true; });
        } else if (arg == "--setup") {
            set([](options& o) { o.setup = true; });
        } else if (arg == "--sound-stats") {
            set([](options& o) { o.sound_stats = true; });
        } else if (arg == "--skip-intro") {
            set([](options& o) { o.skip_intro = true; });
        } else if (arg == "--seed") {
            if (!value(v)) return false;
            uint32_t seed = 0;
            // The whole uint32_t range is allowed, including 0. options keeps the seed in an
            // optional, so a seed of 0 is still told apart from no seed.
            if (!parse_number<uint32_t>(v, seed, 0, UINT32_MAX)) {
                error = "--seed wants a number from 0 to 4294967295, not " + echoed(v);
                return false;
            }
            set([seed](options& o) { o.seed = seed; });
        } else if (arg == "--script") {
            // value runs first and takes the argument. named then refuses an empty one, so
            // --script "" fails instead of leaving options.script empty, which means no script.
            if (!value(v) || !named(v)) return false;
            set([file = std::string(v)](options& o) { o.script = file; });
        } else if (arg == "--trace") {
            if (!value(v) || !named(v)) return false;
            set([file = std::string(v)](options& o) { o.trace = file; });
        } else if (arg == "--record") {
            if (!value(v) || !named(v)) return false;
            set([file = std::string(v)](options& o) { o.record = file; });
        } else if (arg == "--playdemo" || arg == "--timedemo") {
            if (!value(v) || !named(v)) return false;
            set([file = std::string(v), timed = arg == "--timedemo"](options& o) {
                o.playdemo = file;
                o.timedemo = timed;
            });
        } else if (arg == "--frames") {
            if (!value(v)) return false;
            int64_t frames = 0;
            // The lower bound of 1 refuses --frames 0 and negative counts.
            if (!parse_number<int64_t>(v, frames, 1, INT64_MAX)) {
                error = "--frames wants a positive number, not " + echoed(v);
                return false;
            }
            set([frames](options& o) { o.frames = frames; });
        } else if (arg == "--screenshot") {
            if (!value(v)) return false;
            // Splits at the first colon only, so the file name may itself hold colons:
            // "12:C:/shots/a.png" gives frame 12 and file "C:/shots/a.png". A missing colon,
            // nothing after it, or a frame that is not a whole number from 0 up all fail.
            const auto colon = v.find(':');
            screenshot_request shot;
            if (colon == std::string_view::npos || colon + 1 >= v.size() ||
                !parse_number<int64_t>(v.substr(0, colon), shot.frame, 0, INT64_MAX)) {
                error = "--screenshot wants FRAME:FILE.png, not " + echoed(v);
                return false;
            }
            // Screenshots are added, not replaced, so the option can be repeated. Each one's taken
            // flag stays false until end() reaches its frame.
            shot.file = v.substr(colon + 1);
            set([shot](options& o) { o.screenshots.push_back(shot); });
        } else if (arg == "--data") {
            if (!value(v)) return false;
            // Unlike the file options, this check has its own message. An empty data_dir would
            // otherwise mean the current folder.
            if (v.empty()) {
                error = "--data needs a folder";
                return false;
            }
            set([folder = std::string(v)](options& o) { o.data_dir = folder; });
        } else {
            // The first argument matched by nothing ends the reading, including a plain word with
            // no dashes.
            error = "unknown option " + echoed(arg);
            return false;
        }
    }
    return true;
}

// Applies the recorded changes, in argument order, to a copy of base. Later options override
// earlier ones, all of them override base, and base itself is unchanged.
options command_line::over(const options& base) const {
    options out = base;
    for (const auto& change : given_) change(out);
    return out;
}

// out is assigned only when the whole command line reads, so after an error it keeps its earlier
// contents.
bool parse_options(int argc, const char* const* argv, options& out, std::string& error, const options& base) {
    command_line given;
    if (!given.read(argc, argv, error)) return false;
    out = given.over(base);
    return true;
}

std::string choose_data_dir(const std::string& asked, const std::string& exe_dir,
                            const std::string& installed_from_exe) {
    namespace fs = std::filesystem;
    // A folder given with --data is returned as it is, without checking that it holds the map.
    if (!asked.empty()) return asked;
    // The map is the one file the game cannot start without.
    std::error_code ec;
    // The path is relative, so this looks in the process's working folder. An error from
    // is_regular_file counts as the file not being there.
    if (fs::is_regular_file("zmarlo.gmp", ec)) return {};
    if (!exe_dir.empty() && !installed_from_exe.empty()) {
        // Joined and normalised: exe_dir "/opt/zm/bin" with "../share/zmarlo" gives
        // "/opt/zm/share/zmarlo".
        const fs::path installed =
            (platform::fs_path(exe_dir) / platform::fs_path(installed_from_exe)).lexically_normal();
        if (fs::is_regular_file(installed / "zmarlo.gmp", ec)) return platform::utf8_name(installed);
    }
    return {};
}

int map_missing() {
    platform::File map;
    // Only the two not-found codes are returned. A successful open, or any other failure, gives 0.
    const int code = map.open("zmarlo.gmp");
    return code == platform::dos::file_not_found || code == platform::dos::path_not_found ? code : 0;
}

std::string no_data_found(const std::string& exe_dir, const std::string& installed_from_exe) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // current_path's error is ignored; on failure it returns an empty path.
    const std::string here = platform::utf8_name(fs::current_path(ec));
    if (exe_dir.empty() || installed_from_exe.empty()) return "zmarlo.gmp is not in the current folder " + here;
    return "zmarlo.gmp is neither in the current folder " + here + " nor in the installed folder " +
           platform::utf8_name(
               (platform::fs_path(exe_dir) / platform::fs_path(installed_from_exe)).lexically_normal());
}

// Compares every pair of listed files once and reports the first clash in list order. Five files,
// such as a script, a trace and three screenshots, need 10 comparisons.
bool distinct_files(const options& opts, std::string& error) {
    namespace fs = std::filesystem;
    struct use {
        std::string what, path;
    };
    std::vector<use> uses;
    if (!opts.script.empty()) uses.push_back({"--script", opts.script});
    if (!opts.playdemo.empty()) uses.push_back({opts.timedemo ? "--timedemo" : "--playdemo", opts.playdemo});
    if (!opts.trace.empty()) uses.push_back({"--trace", opts.trace});
    if (!opts.record.empty()) uses.push_back({"--record", opts.record});
    for (const auto& shot : opts.screenshots) uses.push_back({"--screenshot", shot.file});
    // One file under two names is one file: compare what exists by identity, the rest by their full path.
    auto same = [](const std::string& name_a, const std::string& name_b) {
        const fs::path a = platform::fs_path(name_a), b = platform::fs_path(name_b);
        std::error_code ec;
        // When both files exist they are compared by identity, so a link or a second relative name
        // for one file is caught. An error from equivalent counts as different.
        if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec) && !ec;
        // Otherwise both names are made absolute and canonical as far as the path exists, so
        // "out/./a.txt" and "out/a.txt" match even before a.txt is written. When ec is still set
        // after these steps, the raw names are compared instead.
        const fs::path pa = fs::weakly_canonical(fs::absolute(a, ec), ec);
        const fs::path pb = fs::weakly_canonical(fs::absolute(b, ec), ec);
        return ec ? name_a == name_b : pa == pb;
    };
    for (std::size_t i = 0; i < uses.size(); ++i)
        for (std::size_t j = i + 1; j < uses.size(); ++j)
            if (same(uses[i].path, uses[j].path)) {
                error = uses[i].what + " and " + uses[j].what + " name the same file " + echoed(uses[j].path);
                return false;
            }
    return true;
}

// Counts bytes toward most, and a byte shown as \xHH counts as one. "..." is added only when bytes
// remain past most: with most = 3, "abcd" gives 'abc...' but "abc" gives 'abc'.
std::string echoed(std::string_view text, std::size_t most) {
    std::string out = "'";
    std::size_t shown = 0;
    for (unsigned char c : text) {
        if (shown == most) {
            out += "...";
            break;
        }
        // The backslash is written in hex as well, so every backslash in the output starts an
        // escape.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            // The four characters of \xHH plus the terminator fit the 8-byte buffer.
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
        ++shown;
    }
    return out + "'";
}

std::string program_dir() { return platform::program_dir(); }

}  // namespace app
