/*
 * Finds mods and describes them. A mod is a folder that holds at least one of the game's files,
 * and it may also hold a mod.conf that gives its title, author and description. mod_places lists
 * the folders to search, each once, as absolute normalised paths. find_mods walks those folders in
 * order, and when two mods share a name the first one found is kept. find_mod takes what the
 * player asked for as either a folder or a mod name, and mod_line prints one mod as a
 * tab-separated line.
 */
#include "app/mods.h"

#include <algorithm>
#include <filesystem>

#include "app/options.h"
#include "platform/os.h"
#include "platform/platform.h"
#include "platform/utf8_path.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// Trailing '\r' is cut as well, so a conf file written with CRLF line ends gives the same keys and
// values.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A line of a mod's own words as a list or the setup screen shows it: no tabs or control bytes, not too long.
std::string one_line(std::string_view text, std::size_t most = 120) {
    std::string out;
    // Bytes below 0x20 and DEL become spaces, so a value can never break the tab-separated fields
    // of mod_line or a screen line.
    for (char c : text.substr(0, most)) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
    return out;
}

bool is_folder(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(platform::fs_path(path), ec);
}

// When fs::absolute fails, the path as given is normalised instead. A trailing slash leaves an
// empty filename ("mods/x/"), so the parent is taken to get "mods/x". A bare root has no relative
// path and is left alone.
std::string full(const fs::path& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    fs::path normal = (ec ? path : absolute).lexically_normal();
    if (normal.filename().empty() && normal.has_relative_path()) normal = normal.parent_path();  // "mods/x/"
    return platform::utf8_name(normal);
}

}  // namespace

const std::vector<std::string_view>& game_files() {
    static const std::vector<std::string_view> names = {
        "zmarlo.gmp", "zmarlo.pal", "dr2.vsp",   "drols.vsp", "girls.vsp", "nakes.vsp", "simmers.vsp", "zmmisc.vsp",
        "dash.pcx",   "fire.pcx",   "zmrlo.pcx", "zmrlo.fls", "expl.voc",  "fried.voc", "ghit.voc",    "ric1.voc"};
    return names;
}

// The search order is the data folder's mods (./mods when no data folder is set), then the folder
// beside the program, then the data home. A folder reached two ways is searched only once, because
// names are compared after full().
std::vector<std::string> mod_places(const std::string& data_dir) {
    std::vector<std::string> places;
    auto add = [&](const fs::path& folder) {
        const std::string name = full(folder);
        if (std::find(places.begin(), places.end(), name) == places.end()) places.push_back(name);
    };
    add(platform::fs_path(data_dir.empty() ? "." : data_dir) / "mods");
    if (const std::string beside = platform::mods_beside_program(); !beside.empty()) add(platform::fs_path(beside));
    if (const std::string home = platform::data_home(); !home.empty())
        add(platform::fs_path(home) / "zmarlo" / "mods");
    return places;
}

// A leading UTF-8 BOM is dropped. '#' starts a comment anywhere on a line, even inside a value.
// Lines without '=' and unknown keys are skipped, and a key given twice keeps its last value.
void parse_mod_conf(std::string_view text, mod_info& mod) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = trim(line.substr(0, eq));
        const std::string value = one_line(trim(line.substr(eq + 1)));
        if (key == "title") mod.title = value;
        else if (key == "author") mod.author = value;
        else if (key == "description") mod.description = value;
    }
}

// mod.files lists the game files present, in game_files order. A folder with none of them is not a
// mod.
bool read_mod(const std::string& folder, mod_info& mod) {
    mod.folder = folder;
    mod.files.clear();
    for (std::string_view file : game_files()) {
        std::error_code ec;
        if (fs::is_regular_file(platform::fs_path(folder) / platform::fs_path(file), ec))
            mod.files.emplace_back(file);
    }
    if (mod.files.empty()) return false;
    // Its words are a few lines: a larger file is no mod.conf, and the mod plays without its words.
    std::string text, why;
    const std::string conf = platform::utf8_name(platform::fs_path(folder) / "mod.conf");
    // mod.conf is read only up to 64 KiB. If reading fails, the words are left empty and the
    // folder is still a mod.
    if (std::error_code ec; fs::exists(platform::fs_path(conf), ec) && platform::read_text_file(conf, text, 1 << 16, why))
        parse_mod_conf(text, mod);
    return true;
}

// A place that cannot be listed adds nothing. Folders are sorted so the order does not depend on
// the file system. A name already taken by an earlier place or folder is skipped.
std::vector<mod_info> find_mods(const std::vector<std::string>& places) {
    std::vector<mod_info> mods;
    for (const std::string& place : places) {
        std::vector<fs::path> folders;
        std::error_code ec;
        for (fs::directory_iterator it(platform::fs_path(place), ec), end; !ec && it != end; it.increment(ec))
            if (std::error_code dir_ec; it->is_directory(dir_ec)) folders.push_back(it->path());
        std::sort(folders.begin(), folders.end());
        for (const fs::path& folder : folders) {
            mod_info mod;
            mod.name = platform::utf8_name(folder.filename());
            const bool taken = std::any_of(mods.begin(), mods.end(), [&](const mod_info& m) { return m.name == mod.name; });
            if (!taken && read_mod(platform::utf8_name(folder), mod)) mods.push_back(std::move(mod));
        }
    }
    return mods;
}

bool find_mod(const std::string& asked, const std::vector<std::string>& places, mod_info& mod, std::string& error) {
    // A slash or backslash anywhere makes the request a path.
    const bool path = asked.find_first_of("/\\") != std::string::npos;
    // A bare name is a folder here only when that folder is a mod: else it is a mod's name.
    mod_info local;
    // For example, "classic" with a folder ./classic that holds zmarlo.pal is used as that folder.
    // Without such a folder, "classic" is looked up by name in the places.
    if (path || (is_folder(asked) && read_mod(full(platform::fs_path(asked)), local))) {
        const std::string folder = full(platform::fs_path(asked));
        if (!is_folder(asked)) {
            error = "no mod folder " + echoed(asked, 200);
            return false;
        }
        fs::path named = platform::fs_path(folder);
        if (named.filename().empty()) named = named.parent_path();  // a folder given with its last slash
        mod.name = platform::utf8_name(named.filename());
        // "." or ".." as the last part has no usable name, so the full folder path names the mod.
        if (mod.name.empty() || mod.name == "." || mod.name == "..") mod.name = folder;
        if (!read_mod(folder, mod)) {
            error = "the mod folder " + folder + " holds none of the game's files (zmarlo.gmp, zmarlo.pal, ...)";
            return false;
        }
        return true;
    }
    const std::vector<mod_info> mods = find_mods(places);
    for (const mod_info& m : mods)
        if (m.name == asked) {
            mod = m;
            return true;
        }
    std::string looked, here;
    for (const std::string& place : places) looked += (looked.empty() ? "" : ", ") + place;
    for (const mod_info& m : mods) here += (here.empty() ? "" : ", ") + m.name;
    error = "no mod called " + echoed(asked) + " (looked in " + looked + "; " +
            (here.empty() ? std::string("no mods found") : "mods here: " + here) + ")";
    return false;
}

std::string mod_line(const mod_info& mod) {
    std::string files;
    for (const std::string& f : mod.files) files += (files.empty() ? "" : ",") + f;
    // Name and folder go through one_line with a 4096-byte limit. Title and author were already
    // cleaned when the conf was parsed.
    return one_line(mod.name, 4096) + "\t" + one_line(mod.folder, 4096) + "\t" + mod.title + "\t" + mod.author + "\t" + files;
}

}  // namespace app
