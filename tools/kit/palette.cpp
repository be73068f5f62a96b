// The game palette: the ramps the recipes paint with and the fixed entries the game gives roles to.
#include "kit/tool_common.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace art {

uint8_t Ramp::at(int shade) const {
    shade = std::clamp(shade, 0, count - 1);
    return static_cast<uint8_t>(step > 0 ? first + shade : first - shade);
}
uint8_t Ramp::atf(double b) const { return at(static_cast<int>(std::lround(std::clamp(b, 0.0, 1.0) * (count - 1)))); }

namespace pal {
// Ramps stored bright first name their darkest entry as `first` and step -1.
const Ramp GREY{1, 15, 1};
const Ramp SKIN{16, 16, 1};
const Ramp SUIT{32, 16, 1};
const Ramp RED{48, 16, 1};
const Ramp FIRE{64, 16, 1};
const Ramp GREEN{95, 16, -1};   // 80 brightest: the full health bar
const Ramp PURPLE{111, 16, -1}; // 96 brightest, 99 the nakes' radar dot
const Ramp STONE{112, 16, 1};
const Ramp STEEL{128, 16, 1};
const Ramp GOLD{144, 16, 1};
const Ramp PINK{175, 16, -1};   // 160 brightest, 163 the girls' radar dot
const Ramp STROBE{191, 16, -1}; // 176 brightest .. 191 darkest
const Ramp LETTER{199, 7, -1};  // 193 brightest .. 199
const Ramp PANEL{205, 6, -1};   // 200 lightest .. 205 darkest
const Ramp ENERGY{221, 16, -1}; // 206 brightest, 208 the full shot bar
const Ramp TEAL{224, 8, 1};
const Ramp AMBER{232, 8, 1};    // 233 level bar empty, 239 full
const Ramp DUSK{240, 11, 1};    // the background's dim fire
}  // namespace pal

namespace {
struct Rgb {
    double r, g, b;
};

// Fills `ramp` (dark to bright) by interpolating between key colours spread evenly along it.
void fill_ramp(Palette& p, const Ramp& ramp, std::initializer_list<Rgb> keys) {
    const std::vector<Rgb> k(keys);
    for (int i = 0; i < ramp.count; ++i) {
        const double t = ramp.count == 1 ? 0.0 : double(i) / (ramp.count - 1) * (k.size() - 1);
        const std::size_t a = std::min<std::size_t>(static_cast<std::size_t>(t), k.size() - 2);
        const double f = t - a;
        const Rgb c{k[a].r + (k[a + 1].r - k[a].r) * f, k[a].g + (k[a + 1].g - k[a].g) * f,
                    k[a].b + (k[a + 1].b - k[a].b) * f};
        const int idx = ramp.at(i);
        p[idx * 3 + 0] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0, 63.0)));
        p[idx * 3 + 1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0, 63.0)));
        p[idx * 3 + 2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0, 63.0)));
    }
}

void set_entry(Palette& p, int idx, int r, int g, int b) {
    p[idx * 3] = static_cast<uint8_t>(r);
    p[idx * 3 + 1] = static_cast<uint8_t>(g);
    p[idx * 3 + 2] = static_cast<uint8_t>(b);
}

Palette make_palette() {
    Palette p{};
    using namespace pal;
    fill_ramp(p, GREY, {{3, 2, 5}, {14, 13, 17}, {32, 31, 35}, {62, 62, 63}});
    fill_ramp(p, SKIN, {{8, 3, 2}, {30, 15, 9}, {50, 33, 22}, {63, 52, 42}});
    fill_ramp(p, SUIT, {{2, 3, 10}, {6, 12, 30}, {16, 30, 52}, {44, 56, 63}});
    fill_ramp(p, RED, {{8, 1, 2}, {30, 4, 5}, {52, 14, 10}, {63, 42, 36}});
    fill_ramp(p, FIRE, {{6, 1, 1}, {32, 4, 1}, {56, 20, 2}, {63, 44, 6}, {63, 61, 40}});
    fill_ramp(p, GREEN, {{1, 6, 3}, {6, 22, 6}, {22, 44, 8}, {52, 63, 30}});
    fill_ramp(p, PURPLE, {{6, 1, 9}, {22, 6, 30}, {42, 18, 50}, {62, 46, 63}});
    fill_ramp(p, STONE, {{5, 3, 3}, {18, 13, 10}, {36, 28, 20}, {58, 50, 38}});
    fill_ramp(p, STEEL, {{3, 4, 7}, {13, 16, 22}, {30, 34, 42}, {56, 60, 63}});
    fill_ramp(p, GOLD, {{8, 4, 0}, {32, 20, 2}, {54, 42, 8}, {63, 60, 36}});
    fill_ramp(p, PINK, {{10, 2, 6}, {36, 8, 24}, {58, 26, 44}, {63, 50, 58}});
    fill_ramp(p, STROBE, {{2, 5, 7}, {4, 18, 24}, {14, 44, 52}, {58, 63, 63}});
    set_entry(p, PLAYER_DOT, 63, 63, 46);
    fill_ramp(p, LETTER, {{26, 12, 0}, {50, 32, 2}, {62, 54, 18}, {63, 62, 44}});
    fill_ramp(p, PANEL, {{3, 3, 9}, {7, 7, 17}, {16, 16, 30}});
    fill_ramp(p, ENERGY, {{2, 4, 14}, {6, 14, 40}, {18, 34, 63}, {50, 58, 63}});
    set_entry(p, ENERGY_EMPTY, 5, 6, 14);
    set_entry(p, 223, 9, 10, 20);
    fill_ramp(p, TEAL, {{2, 10, 12}, {10, 34, 36}, {44, 63, 60}});
    fill_ramp(p, AMBER, {{12, 7, 1}, {18, 11, 2}, {44, 28, 4}, {63, 52, 16}});
    fill_ramp(p, DUSK, {{3, 1, 5}, {12, 2, 9}, {26, 5, 8}, {42, 13, 5}, {54, 27, 6}});
    set_entry(p, SHOT_CORE, 63, 63, 52);
    set_entry(p, 252, 63, 50, 20);
    set_entry(p, 253, 48, 24, 6);
    set_entry(p, 254, 20, 8, 4);
    return p;
}
}  // namespace

const Palette& game_palette() {
    static const Palette p = make_palette();
    return p;
}

}  // namespace art
