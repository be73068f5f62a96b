// zmarlo-assets: builds the game's data from assets/ and exports any game file to pictures or sound.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "animation/intro.h"
#include "kit/tool_common.h"
#include "level/check_command.h"
#include "level/tiled.h"

namespace {

// Prints the full synopsis to stderr; help and every usage error share it, so a new command's line
// must be added here as well as in main.
void usage() {
    std::fprintf(stderr,
                 "usage: zmarlo-assets build DIR\n"
                 "       zmarlo-assets banner FILE.inc\n"
                 "       zmarlo-assets icon SIZE FILE.png|FILE.inc [--maskable]\n"
                 "       zmarlo-assets shot SCREEN.png WIDTH HEIGHT FILE.png\n"
                 "       zmarlo-assets ico FILE.ico [--setup]\n"
                 "       zmarlo-assets export FILE DIR [--palette PAL]\n"
                 "       zmarlo-assets pack IN OUT.voc [--bits 8|4|3|2] [--block BYTES]\n"
                 "       zmarlo-assets level check GMP [PICTURE.png]\n"
                 "       zmarlo-assets level export GMP DIR [--palette PAL] [--encoding csv|base64|zlib|gzip]\n"
                 "       zmarlo-assets level import MAP OUT.gmp [--palette PAL]\n");
}

// Reports the problem, then the synopsis, and returns 2 for main to pass on as the exit status.
// pack_voice also returns 2 for a bad --bits value and 1 when a file cannot be read or written.
int usage_error(const char* what) {
    std::fprintf(stderr, "zmarlo-assets: %s\n", what);
    usage();
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Drops the program name, so args[0] is the command and args.size() counts the command plus
    // its operands.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage_error("no command given");
    const std::string& cmd = args[0];
    if (cmd == "-h" || cmd == "--help" || cmd == "help") {
        usage();
        return 0;
    }
    if (cmd == "build") {
        if (args.size() != 2) return usage_error("build takes one directory");
        return art::build_all(args[1]);
    }
    if (cmd == "banner") {
        if (args.size() != 2) return usage_error("banner takes one output file");
        return art::write_banner_inc(args[1]);
    }
    if (cmd == "icon") {
        // --maskable is recognised only as the fourth word. "icon 32 a.png --maskable" has four
        // args; any other fourth word leaves maskable false and fails the next check.
        const bool maskable = args.size() == 4 && args[3] == "--maskable";
        if (args.size() != 3 && !maskable) return usage_error("icon takes a size, an output file and --maskable");
        return art::write_icon(std::atoi(args[1].c_str()), args[2], maskable);
    }
    if (cmd == "shot") {
        if (args.size() != 5) return usage_error("shot takes a screenshot, a width, a height and an output file");
        return art::write_shot(args[1], std::atoi(args[2].c_str()), std::atoi(args[3].c_str()), args[4]);
    }
    if (cmd == "ico") {
        // This is the same shape as icon: "ico out.ico --setup" is accepted, and any other second
        // operand is rejected.
        const bool setup = args.size() == 3 && args[2] == "--setup";
        if (args.size() != 2 && !setup) return usage_error("ico takes an output file and --setup");
        return art::write_ico(args[1], setup);
    }
    if (cmd == "export") {
        std::string file, dir, palette;
        // Options may come anywhere. The first bare word is the file, the second is the directory,
        // and a third is an error.
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--palette") {
                if (i + 1 >= args.size()) return usage_error("--palette needs a file");
                palette = args[++i];
            } else if (args[i].rfind("--", 0) == 0) {
                return usage_error(("unknown option " + args[i]).c_str());
            } else if (file.empty()) {
                file = args[i];
            } else if (dir.empty()) {
                dir = args[i];
            } else {
                return usage_error("export takes one file and one directory");
            }
        }
        if (file.empty() || dir.empty()) return usage_error("export needs a file and a directory");
        return art::export_file(file, dir, palette);
    }
    if (cmd == "pack") {
        std::string in, out;
        // Defaults are 4-bit codes and block 0, which make_voc takes as the largest block a length
        // field can hold.
        int bits = 4;
        long block = 0;
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "--bits" || args[i] == "--block") {
                if (i + 1 >= args.size()) return usage_error((args[i] + " needs a number").c_str());
                char* end = nullptr;
                // strtol must consume the whole word, so "4x" and negative numbers are refused.
                // Whether --bits is 8, 4, 3 or 2 is checked later by pack_voice.
                const long v = std::strtol(args[i + 1].c_str(), &end, 10);
                if (*end != '\0' || v < 0) return usage_error((args[i] + " needs a number").c_str());
                if (args[i] == "--bits")
                    bits = static_cast<int>(v);
                else
                    block = v;
                // Steps past the value just read, so the loop does not treat it as a file name.
                ++i;
            } else if (args[i].rfind("--", 0) == 0) {
                return usage_error(("unknown option " + args[i]).c_str());
            } else if (in.empty()) {
                in = args[i];
            } else if (out.empty()) {
                out = args[i];
            } else {
                return usage_error("pack takes one file in and one file out");
            }
        }
        if (in.empty() || out.empty()) return usage_error("pack needs a file in and a file out");
        return pack_voice(in, out, bits, static_cast<std::size_t>(block));
    }
    // check is handled first because it takes a different shape, one level and an optional picture
    // with no options, and so never reaches the option loop below.
    if (cmd == "level" && args.size() >= 2 && args[1] == "check") {
        if (args.size() != 3 && args.size() != 4) return usage_error("level check takes a level and maybe a picture");
        // An empty string stands for "no picture" when only the level is given.
        return art::check_level_command(args[2], args.size() == 4 ? args[3] : "");
    }
    if (cmd == "level") {
        // Here check has already returned, so only export and import remain valid.
        if (args.size() < 2 || (args[1] != "export" && args[1] != "import"))
            return usage_error("level takes check, export or import");
        std::string in, out, palette;
        art::LayerEncoding encoding = art::LayerEncoding::csv;
        // Starts at 2 to skip "level" and the subcommand.
        for (std::size_t i = 2; i < args.size(); ++i) {
            if (args[i] == "--palette" || args[i] == "--encoding") {
                if (i + 1 >= args.size()) return usage_error((args[i] + " needs a value").c_str());
                // The value is taken and i advanced, so args[i - 1] is still the option's name.
                const std::string& v = args[++i];
                if (args[i - 1] == "--palette") {
                    palette = v;
                } else if (args[1] != "export") {
                    return usage_error("--encoding is for level export");
                } else if (v == "csv" || v == "base64" || v == "zlib" || v == "gzip") {
                    encoding = v == "csv"      ? art::LayerEncoding::csv
                               : v == "base64" ? art::LayerEncoding::base64
                               : v == "zlib"   ? art::LayerEncoding::zlib
                                               : art::LayerEncoding::gzip;
                } else {
                    return usage_error(("unknown encoding " + v).c_str());
                }
            } else if (args[i].rfind("--", 0) == 0) {
                return usage_error(("unknown option " + args[i]).c_str());
            } else if (in.empty()) {
                in = args[i];
            } else if (out.empty()) {
                out = args[i];
            } else {
                return usage_error(("level " + args[1] + " takes one file in and one out").c_str());
            }
        }
        if (in.empty() || out.empty()) return usage_error(("level " + args[1] + " needs a file in and one out").c_str());
        // The encoding reaches only level_export. Import takes the palette alone.
        return args[1] == "export" ? art::level_export(in, out, palette, encoding) : art::level_import(in, out, palette);
    }
    // This is also reached by "level" when no earlier branch returned.
    return usage_error(("unknown command " + cmd).c_str());
}
