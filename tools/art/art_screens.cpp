// Full-screen pictures and panel art: the burning background, the dashboard, the title, the pause banner
// and the score digits.
#include <algorithm>
#include <cmath>

#include "kit/tool_common.h"

namespace art {

using namespace pal;

namespace {
constexpr uint8_t SCORE_GROUND = 129;  // STEEL shade 1: the score panel behind the digits

uint8_t dithered(const Ramp& r, double b, int x, int y) {
    const double v = std::clamp(b, 0.0, 1.0) * (r.count - 1);
    int s = int(v);
    if (v - s > bayer(x, y)) ++s;
    return r.at(s);
}

// The burning sky: smoke banks above, a glow and rising tongues of flame below, ruined spires between.
// `bright` lifts the whole picture (the title uses it at full strength).
Canvas fire_scene(double bright, int top, int bottom) {
    Canvas c(320, 200);
    const double span = bottom - top;
    // the spires' outline, column by column
    std::vector<int> spire(320);
    for (int x = 0; x < 320; ++x) {
        const double n = fbm(x / 23.0, 3.7, 5151, 3);
        const int block = x / 9;
        const double tower = noise2(block * 1.0, 9.1, 777) > 0.62 ? 0.35 : 0;
        spire[x] = bottom - int(span * (0.16 + 0.22 * n + tower * (1 - std::abs((x % 9) - 4) / 6.0)));
    }
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const double t = std::clamp((y - top) / span, 0.0, 1.0);
            // smoke banks drifting across the sky
            const double cloud = fbm(x / 46.0, y / 13.0, 1212, 4);
            double b = 0.07 + 0.42 * std::pow(t, 1.7) + (cloud - 0.45) * 0.5 * (1.1 - t);
            // flames licking upwards from the bottom
            const double lick = fbm(x / 11.0, y / 26.0 + x * 0.01, 3434, 4);
            const double flame = (t - 0.55) * 2.1 + (lick - 0.5) * 1.5 + std::sin(x * 0.21 + lick * 4) * 0.18;
            b = std::max(b, flame * 0.8);
            b *= bright;
            if (y >= spire[x] && y < bottom - 2 && flame < 0.72) {
                // the ruins stand black against the glow, with a faint rim of light
                c.set(x, y, y == spire[x] ? DUSK.at(3) : DUSK.at(0));
                continue;
            }
            if (b > 0.93) c.set(x, y, dithered(FIRE, 0.42 + (b - 0.93) * (bright > 1 ? 2.5 : 1.2), x, y));
            else c.set(x, y, dithered(DUSK, b / 0.93, x, y));
        }
    // embers
    Rng rng(99);
    for (int i = 0; i < (bright > 1 ? 140 : 70); ++i) {
        const int x = rng.below(320), y = top + rng.below(int(span));
        c.set(x, y, FIRE.at(9 + rng.below(5)));
    }
    return c;
}

void rivet(Canvas& c, int x, int y) {
    c.set(x, y, STEEL.at(13));
    c.set(x + 1, y, STEEL.at(9));
    c.set(x, y + 1, STEEL.at(8));
    c.set(x + 1, y + 1, STEEL.at(3));
}

// A sunken well: dark line above and left, light line below and right, black inside.
void well(Canvas& c, int x1, int y1, int x2, int y2, uint8_t inside) {
    c.fill_rect(x1, y1, x2, y2, inside);
    c.line(x1 - 1, y1 - 1, x2 + 1, y1 - 1, STEEL.at(1));
    c.line(x1 - 1, y1 - 1, x1 - 1, y2 + 1, STEEL.at(1));
    c.line(x1 - 2, y1 - 2, x2 + 2, y1 - 2, STEEL.at(3));
    c.line(x1 - 2, y1 - 2, x1 - 2, y2 + 2, STEEL.at(3));
    c.line(x1 - 1, y2 + 1, x2 + 1, y2 + 1, STEEL.at(10));
    c.line(x2 + 1, y1 - 1, x2 + 1, y2 + 1, STEEL.at(10));
    c.line(x1 - 2, y2 + 2, x2 + 2, y2 + 2, STEEL.at(12));
    c.line(x2 + 2, y1 - 2, x2 + 2, y2 + 2, STEEL.at(12));
}

void engraved(Canvas& c, int x, int y, const std::string& s) {
    small_text(c, x + 1, y + 1, s, STEEL.at(11));
    small_text(c, x, y, s, STEEL.at(2));
}
}  // namespace

Canvas draw_fire() { return fire_scene(1.0, 20, 148); }

Canvas draw_dash() {
    Canvas c(320, 200);
    // brushed steel plate
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const double n = fbm(x / 60.0, y / 3.0, 2020, 3);
            c.set(x, y, dithered(STEEL, 0.36 + (n - 0.5) * 0.22 - y * 0.0006, x, y));
        }
    // outer bevel of the plate
    c.line(0, 0, 319, 0, STEEL.at(13));
    c.line(0, 0, 0, 199, STEEL.at(13));
    c.line(0, 199, 319, 199, STEEL.at(1));
    c.line(319, 0, 319, 199, STEEL.at(1));
    // the strobe runs in a groove
    well(c, 14, 14, 299, 14, 0);
    // the view window: the game covers (13, 20)-(300, 147) every frame
    well(c, 13, 20, 300, 147, 0);
    // radar, level bars, score
    well(c, 14, 155, 63, 178, 0);
    well(c, 73, 156, 80, 178, 0);
    well(c, 130, 158, 297, 175, SCORE_GROUND);
    // the name plate between the bars and the score
    c.bevel(86, 158, 123, 175, STEEL.at(12), STEEL.at(7), STEEL.at(2));
    small_text(c, 89, 164, "ZMARLO", GOLD.at(4));
    small_text(c, 88, 163, "ZMARLO", GOLD.at(13));
    engraved(c, 24, 183, "RADAR");
    engraved(c, 69, 183, "PWR");
    engraved(c, 199, 180, "SCORE");
    for (int x : {4, 312})
        for (int y : {4, 30, 100, 140, 190}) rivet(c, x, y);
    for (int x : {100, 220}) rivet(c, x, 186);
    return c;
}

Canvas draw_title() {
    Canvas c = fire_scene(1.25, 0, 200);
    // the ledge the heroes stand on
    const std::vector<Canvas> tiles = draw_tiles();
    for (int x = 0; x < 320; x += 16) {
        c.blit(tiles[0], x, 184, false);
    }
    // a nake creeps up on the left, the hero stands his ground on the right
    const Canvas nk = big_nake(0, 0.2, 3.0);
    c.blit(nk, 36, 184 - nk.h);
    Canvas hero = player_figure(150, 0, false, 3.0, 100, 100, 50, 0);
    hero.stand_on(99);
    c.blit(hero, 190, 85);
    BigText big;
    big.sx = 7;
    big.sy = 6;
    big.spacing = 6;
    big.ramp = GOLD;
    big.ink = INK;
    big.shadow = DUSK.at(0);
    const std::string name = "ZMARLO";
    big.draw(c, (320 - big.width(name)) / 2, 14, name);
    return c;
}

Canvas draw_banner() {
    Canvas c(115, 48);
    // dark textured panel
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 115; ++x) {
            const double n = fbm(x / 5.0, y / 5.0, 4711, 3);
            c.set(x, y, static_cast<uint8_t>(n + (bayer(x, y) - 0.5) * 0.3 > 0.52 ? 204 : 205));
        }
    // thin frame: light top-left, dark bottom-right, inside a black-blue rim
    c.frame_rect(0, 0, 114, 47, 205);
    c.line(1, 1, 113, 1, 200);
    c.line(1, 1, 1, 46, 200);
    c.line(2, 46, 113, 46, 203);
    c.line(113, 2, 113, 46, 203);
    c.frame_rect(3, 3, 111, 44, 202);
    BigText big;
    big.sx = 3;
    big.sy = 4;
    big.spacing = 3;
    big.ramp = LETTER;
    big.ink = 205;
    big.shadow = 205;
    const std::string word = "PAUSED";
    big.draw(c, (115 - big.width(word)) / 2, (48 - big.height()) / 2, word);
    // a glint on the first letter
    c.set(big.sx + 6, 11, PLAYER_DOT);
    return c;
}

std::vector<Canvas> draw_digits() {
    std::vector<Canvas> out;
    BigText big;
    big.sx = 3;
    big.sy = 2;
    big.spacing = 0;
    big.ramp = AMBER;
    big.ink = STEEL.at(0);
    for (char d = '0'; d <= '9'; ++d) {
        Canvas c(21, 18, SCORE_GROUND);
        big.draw(c, 3, 2, std::string(1, d));
        out.push_back(c);
    }
    return out;
}

}  // namespace art
