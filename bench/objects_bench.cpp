// The cost of one frame of the objects (move, both draw passes, clean-up) as the object list grows, the
// way it grows while A or S is held. Shots are kept in flight: one is fired every frame, as with fire held.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <typeinfo>

#include "game/objects.h"
#include "game/random.h"
#include "game/state.h"
#include "platform/platform.h"
#include "vgakern/vgakern.h"

using namespace game;

namespace {

bool real_data = false;

// The built level and sprites when they exist; otherwise ledges every fourth row.
void load_level() {
    static bool done = false;
    if (done) return;
    done = true;
    platform::init(platform::Backend::headless);
    platform::set_console_echo(false);
    vgakern::init_vgakern();
    vgakern::OPENMODE(3);
    const std::string dir = ZM_DATA_DIR;
    if (std::filesystem::exists(dir + "/zmarlo.gmp") && std::filesystem::exists(dir + "/nakes.vsp")) {
        platform::set_data_dir(dir);
        vgakern::LOADVSP("girls.vsp", GIRLS);
        vgakern::LOADVSP("nakes.vsp", NAKES);
        vgakern::LOADVSP("simmers.vsp", SIMMERS);
        vgakern::LOADVSP("zmmisc.vsp", ZMMISC);
        LOADGMP("zmarlo.gmp");
        real_data = true;
    } else {
        for (int r = 3; r < map_rows; r += 4)
            for (int c = 2; c < map_columns - 2; ++c) MAP[r][c] = cell_floor_1;
    }
}

// The start population, then nakes and simmers in turn up to n objects.
void populate(int n) {
    clear_objects();
    randomize_from(1);
    PLAYER = DATA1{};
    PLAYER.VX = 800;
    PLAYER.VY = 400;
    PLAYER.DRX = -1;
    PLAYER.LVLS = {16, 10, 22};
    for (int i = 0; i < 20; ++i) add_static(std::make_unique<TCLOD>());
    for (int i = 0; i < 5; ++i) add_static(std::make_unique<TGIRL>());
    for (int i = 0; i < 10; ++i) ADDNAKE();
    for (int i = object_count(); i < n; ++i) (i % 2 ? ADDSIMMERS : ADDNAKE)();
}

void object_frames(benchmark::State& state, bool firing) {
    load_level();
    const int n = static_cast<int>(state.range(0));
    populate(n);
    int64_t shots = 0, samples = 0, frame = 0;
    for (auto _ : state) {
        PLAYER.SAFE = 100;  // the player stays whole, so every frame is a frame of play
        PLAYER.DRX = PLAYER.DRX == 1 ? -1 : 1;
        if (firing) ADDFIRE();
        CALCITEMS();
        vgakern::SETPAGEACTIVE(2);
        DRAWITEMS(false);
        DRAWITEMS(true);
        oopobjs::CLEANKILL_LIST(KILL, NKBEG, NKEND);
        // Enemies shot down come back now and then, outside the timing, as the keys would bring them.
        if (++frame % 16 == 0) {
            state.PauseTiming();
            int enemies = 0, flying = 0;
            for (PLIST p = NKBEG; p; p = p->NEXT) {
                const oopobjs::TOBJS& obj = *p->ITEM;
                ++(typeid(obj) == typeid(TSHOT) ? flying : enemies);
            }
            shots += flying;
            ++samples;
            for (; enemies < n; ++enemies) ADDNAKE();
            state.ResumeTiming();
        }
    }
    state.counters["objects"] = n;
    state.counters["shots_in_flight"] = samples ? static_cast<double>(shots) / samples : 0.0;
    state.SetComplexityN(n);
    state.SetLabel(real_data ? "game level" : "synthetic level");
    clear_objects();
}

void BM_ObjectFrame(benchmark::State& state) { object_frames(state, false); }
// Every shot in flight walks the list for its hit test: the frame costs about shots x objects more.
void BM_ObjectFrameFiring(benchmark::State& state) { object_frames(state, true); }

}  // namespace

BENCHMARK(BM_ObjectFrame)->Arg(35)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);
BENCHMARK(BM_ObjectFrameFiring)->Arg(35)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);
