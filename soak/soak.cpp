// The soak: a million headless frames of varied play (walking, jumping, firing, creatures added with A and S
// in bursts, pauses), with the peak memory at 100 000 and 1 000 000 frames and the largest object count.
// Memory must stay flat once the object count does.
//
//   zmarlo_soak [--data DIR] [--frames N] [--seed N]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "game/frame.h"
#include "game/objects.h"
#include "game/screen.h"
#include "game/setup.h"
#include "game/state.h"
#include "platform/platform.h"

namespace {

// Peak and present resident memory of this process, in kB.
struct Memory {
    long peak_kb = 0, now_kb = 0;
};

Memory memory() {
    Memory m;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) m.peak_kb = std::atol(line.c_str() + 6);
        if (line.rfind("VmRSS:", 0) == 0) m.now_kb = std::atol(line.c_str() + 6);
    }
    return m;
}

// A player at the keyboard, as a schedule over the frame count. Creatures are only added while fewer than
// `crowd` objects are about, as a person adds them when the level has gone quiet.
struct Player {
    static constexpr int crowd = 90;
    std::set<std::string> held;

    std::set<std::string> keys_for(int64_t frame) const {
        std::set<std::string> k;
        const int64_t t = frame % 6000;
        // walk right, turn, walk left, with running jumps now and then
        if (t < 1500) k.insert(t % 300 > 280 ? "kp9" : "kp6");
        else if (t < 1600) {}
        else if (t < 3100) k.insert(t % 250 > 235 ? "kp7" : "kp4");
        else if (t < 3300) k.insert("kp8");  // up an elevator where there is one
        else if (t < 3400) k.insert("kp2");  // and down one
        else if (t < 5000) k.insert(t % 400 < 200 ? "kp6" : "kp4");
        // fire in bursts
        if (t % 90 < 30) k.insert("space");
        // A and S in bursts
        if (t >= 5100 && t < 5120 && game::object_count() < crowd) k.insert("a");
        if (t >= 5200 && t < 5210 && game::object_count() < crowd) k.insert("s");
        // a pause: P down, up, and again 60 frames later
        if (t == 5500 || t == 5560) k.insert("p");
        return k;
    }

    void play(int64_t frame) {
        const auto want = keys_for(frame);
        for (const auto& name : held)
            if (!want.count(name)) {
                const auto key = platform::key_by_name(name);
                platform::host_key_up(key.make, key.extended);
            }
        for (const auto& name : want)
            if (!held.count(name)) {
                const auto key = platform::key_by_name(name);
                platform::host_key_down(key.make, key.extended);
            }
        held = want;
        platform::deliver_key_bytes();
    }
};

struct Run {
    int64_t frames = 1000000;
    int64_t begun = 0, ended = 0;
    Player player;
    int32_t largest = 0;
    int64_t largest_at = 0;
    Memory at_tenth, at_end;

    void report(const char* when, const Memory& m) const {
        std::printf("%s %lld frames: peak memory %ld kB, resident %ld kB, objects %d, largest object count %d "
                    "(frame %lld), score %ld\n",
                    when, static_cast<long long>(ended), m.peak_kb, m.now_kb, game::object_count(), largest,
                    static_cast<long long>(largest_at), static_cast<long>(game::PLAYER.SCORE));
        std::fflush(stdout);
    }

    bool end_of_frame() {
        ++ended;
        if (const int32_t n = game::object_count(); n > largest) {
            largest = n;
            largest_at = ended;
        }
        if (ended == frames / 10) {
            at_tenth = memory();
            report("soak:", at_tenth);
        }
        if (ended % 100000 == 0 && ended != frames / 10 && ended != frames) report("     ", memory());
        if (ended >= frames) {
            at_end = memory();
            report("soak:", at_end);
            return true;
        }
        return false;
    }
};

Run run;

int usage() {
    std::fputs("usage: zmarlo_soak [--data DIR] [--frames N] [--seed N]\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string data = ".";
    uint32_t seed = 1234;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc) return usage();
        if (arg == "--data") data = argv[++i];
        else if (arg == "--frames") run.frames = std::atoll(argv[++i]);
        else if (arg == "--seed") seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else return usage();
    }
    if (run.frames < 10) return usage();

    if (!platform::init(platform::Backend::headless)) return 1;
    platform::set_frame_rate(0);
    platform::set_console_echo(false);
    platform::set_data_dir(data);
    game::skip_intro = true;
    game::seed_override = seed;
    game::frame_hooks.begin = [] { run.player.play(run.begun++); };
    game::frame_hooks.end = [] { return run.end_of_frame(); };

    game::init_modules();
    game::SETUP();
    game::SETPARMS();
    game::PRINTSCORE();
    game::GETKEY();
    // Flat: once the object count has stopped growing (its largest was reached in the first tenth), the
    // peak may not move by more than what the allocator keeps for itself.
    const long grown = run.at_end.peak_kb - run.at_tenth.peak_kb;
    std::printf("soak: the peak grew by %ld kB between frame %lld and frame %lld\n", grown,
                static_cast<long long>(run.frames / 10), static_cast<long long>(run.frames));
    if (run.ended < run.frames) {
        std::fprintf(stderr, "zmarlo_soak: the run ended after %lld frames\n", static_cast<long long>(run.ended));
        platform::halt(1);
    }
    if (run.largest_at <= run.frames / 10 && grown > 1024) {
        std::fprintf(stderr, "zmarlo_soak: memory grew by %ld kB while the object count stayed within its first "
                             "tenth's largest\n", grown);
        platform::halt(1);
    }
    platform::halt(0);
}
