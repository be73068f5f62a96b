// The player ("Dude"): a blue-suited spaceman with a visored helmet and a blaster in his right hand;
// his turn and walk frames, his appearance, his explosion, the shot and the drifting clod.
#include <algorithm>
#include <cmath>

#include "art/puppet.h"
#include "kit/tool_common.h"

namespace art {

namespace {
constexpr int PW = 28, PH = 31;   // player frames; the reference point is at (9, 15), the floor at row 31
constexpr double PCX = 13.5;      // between the floor probes at columns 9 and 18
}  // namespace

Canvas player_figure(double yaw, double phase, bool walking, double scale, int w, int h, double cx, double oy) {
    Puppet p;
    p.cx = cx;
    p.yaw = yaw;
    p.scale = scale;
    p.oy = oy;
    const double ph = phase * 2 * M_PI;
    using namespace pal;
    // legs: the right leg (s < 0) is the near one when he faces right
    for (int side = -1; side <= 1; side += 2) {
        const double legph = ph + (side > 0 ? M_PI : 0);
        const double swing = walking ? std::sin(legph) : 0;
        const double lift = walking ? std::max(0.0, std::cos(legph)) * 2.4 : 0;
        const double sd = side * 1.9;
        const auto hip = p.at(0, sd, 19.5);
        const double footf = swing * 5.5, footy = 28.6 - lift;
        const auto knee = p.at(footf / 2 + 1.4 + lift * 0.4, sd, 24.2 - lift * 0.3);
        const auto foot = p.at(footf, sd, footy);
        p.capsule(hip, knee, 2.1, SUIT, -0.16);
        p.capsule(knee, foot, 1.8, SUIT, -0.16);
        p.capsule(p.at(footf - 0.6, sd, footy + 0.2), p.at(footf + 2.0, sd, footy + 0.4), 1.55, RED, -0.1, 0.3);
    }
    // torso, back pack and belt
    p.capsule(p.at(0, -1.4, 12.2), p.at(0, -1.4, 17.2), 3.3, SUIT, 0.05);
    p.capsule(p.at(0, 1.4, 12.2), p.at(0, 1.4, 17.2), 3.3, SUIT, 0.05);
    p.capsule(p.at(-3.6, 0, 11.5), p.at(-3.6, 0, 15.5), 2.1, STEEL, 0.0, -0.5);
    p.capsule(p.at(-3.1, 0, 18.4), p.at(3.1, 0, 18.4), 1.1, GOLD, 0.1, 0.2);
    p.capsule(p.at(0, -3.0, 18.4), p.at(0, 3.0, 18.4), 1.1, GOLD, 0.1, 0.2);
    // the free left arm swings against the left leg
    {
        const double swing = walking ? std::sin(ph) : 0;
        const auto sh = p.at(0, 4.2, 12.0);
        const auto el = p.at(swing * 1.8 - 0.6, 4.5, 15.5);
        const auto ha = p.at(swing * 3.6, 4.3, 18.6);
        p.capsule(sh, el, 1.55, SUIT, 0.0);
        p.capsule(el, ha, 1.4, SUIT, 0.0);
        p.ellipse(ha, 1.5, 1.5, GREY, 0.15, 0.2);
    }
    // the right arm holds the blaster level at the height of the shots
    {
        const auto sh = p.at(0, -4.2, 12.0);
        const auto el = p.at(1.2, -4.4, 16.0);
        const auto ha = p.at(4.2, -3.2, 15.2);
        p.capsule(sh, el, 1.55, SUIT, 0.0);
        p.capsule(el, ha, 1.4, SUIT, 0.0);
        p.capsule(p.at(3.6, -3.0, 14.4), p.at(8.0, -3.0, 14.4), 1.25, STEEL, 0.25, 0.6);
        p.capsule(p.at(4.4, -3.0, 15.0), p.at(4.4, -3.0, 16.6), 0.9, STEEL, 0.0, 0.4);
        p.ellipse(ha, 1.5, 1.5, GREY, 0.15, 0.9);
        p.ellipse(p.at(8.4, -3.0, 14.4), 0.8, 0.8, RED, 0.4, 0.7);
    }
    // helmet with its visor on the front and a short fin on the back
    const auto head = p.at(0, 0, 6.2);
    p.ellipse(head, 4.3, 4.4, GREY, 0.02);
    p.capsule(p.at(-1.0, 0, 1.6), p.at(-3.6, 0, 3.0), 0.9, RED, 0.1, -0.3);
    const double s = std::sin(yaw * M_PI / 180.0);
    const auto visor = p.at(2.5, 0, 6.5);
    p.ellipse({visor.x, visor.y, head.depth + 3.0}, 1.2 + 2.0 * std::abs(s), 1.7, TEAL, 0.2);
    return p.render(w, h);
}

std::vector<Canvas> draw_player() {
    std::vector<Canvas> frames;
    // 0-15: the turn, 0 facing right, 7 facing the viewer, 15 facing left
    for (int i = 0; i < 16; ++i) {
        const double yaw = i <= 7 ? i * 90.0 / 7.0 : 90.0 + (i - 7) * 90.0 / 8.0;
        Canvas c = player_figure(yaw, 0, false, 1.0, PW, PH, PCX, 0);
        c.stand_on(PH - 1);
        frames.push_back(c);
    }
    // 16-31 walking right, 32-47 walking left: one stride per 16 frames, so the cycle loops
    for (int dir = 0; dir < 2; ++dir)
        for (int i = 0; i < 16; ++i) {
            Canvas c = player_figure(dir == 0 ? 0 : 180, i / 16.0, true, 1.0, PW, PH, PCX, 0);
            c.stand_on(PH - 1);
            frames.push_back(c);
        }
    return frames;
}

// ----- explosions ---------------------------------------------------------------------------------------
std::vector<Canvas> explosion(int w, int h, double cx, double cy, int ground, int frames, int dir, uint32_t seed,
                              const Canvas* body) {
    using namespace pal;
    Rng rng(seed);
    struct Chunk {
        double x, y, vx, vy;
        std::vector<std::pair<int, int>> at;  // pixel offsets
        std::vector<uint8_t> col;
    };
    std::vector<Chunk> chunks;
    if (body)
        for (int by = 0; by < body->h; by += 3)
            for (int bx = 0; bx < body->w; bx += 3) {
                Chunk ch{double(bx), double(by), 0, 0, {}, {}};
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < 3; ++x)
                        if (uint8_t v = body->get(bx + x, by + y)) {
                            ch.at.push_back({x, y});
                            ch.col.push_back(v);
                        }
                if (ch.at.empty()) continue;
                ch.vx = dir * rng.range(0.4, 2.2) + (bx - cx) * 0.18 + rng.range(-0.5, 0.5);
                ch.vy = rng.range(-3.2, -0.8) + (by - cy) * 0.08;
                chunks.push_back(ch);
            }
    struct Puff {
        double ox, oy, r, rise;
    };
    std::vector<Puff> puffs;
    for (int i = 0; i < 6; ++i)
        puffs.push_back({rng.range(-4.5, 4.5), rng.range(-4, 3), rng.range(3.2, 5.2), rng.range(0.6, 1.1)});
    struct Spark {
        double vx, vy;
    };
    std::vector<Spark> sparks;
    for (int i = 0; i < 10; ++i) {
        const double a = rng.range(0, 2 * M_PI), v = rng.range(1.2, 2.6);
        sparks.push_back({std::cos(a) * v + dir * 0.6, std::sin(a) * v - 0.8});
    }
    const double rmax = std::min(w, h) * 0.42;
    std::vector<Canvas> out;
    for (int t = 0; t < frames; ++t) {
        Canvas c(w, h);
        const double tt = double(t) / (frames - 1);  // 0 .. 1
        // smoke first: dark puffs rising and spreading, thinning out towards the end
        const double smoke_a = t < 2 ? 0 : std::min(1.0, (t - 1) / 3.0) * std::max(0.0, 1.0 - std::pow(tt, 1.6));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double dens = 0, lit = 0;
                for (const Puff& pf : puffs) {
                    const double px = cx + pf.ox + dir * t * 0.25, py = cy + pf.oy - t * pf.rise - 1;
                    const double r = pf.r * (0.7 + t * 0.08);
                    const double dx = (x + 0.5 - px) / r, dy = (y + 0.5 - py) / r;
                    const double d2 = dx * dx + dy * dy;
                    if (d2 < 1) {
                        const double k = 1 - d2;
                        if (k > dens) {
                            dens = k;
                            lit = light_of(dx * 0.9, dy * 0.9);
                        }
                    }
                }
                const double n = fbm(x * 0.3, y * 0.3 + t * 0.4, seed + 7, 2);
                const double a = dens * smoke_a * 2.0 + (n - 0.5) * 0.5;
                if (a > bayer(x, y) * 0.7 + 0.1) c.set(x, y, GREY.atf(0.12 + lit * 0.5 * (1 - tt * 0.4)));
            }
        // the fireball: hot in the middle, red at the edge, breaking up and cooling as it grows
        const double heat0 = std::max(0.0, 1.0 - tt * 1.7);
        if (heat0 > 0) {
            const double r = rmax * (0.35 + 0.65 * (1 - std::exp(-t / 1.6)));
            const double fx = cx + dir * t * 0.2, fy = cy - t * 0.5;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const double dx = (x + 0.5 - fx) / r, dy = (y + 0.5 - fy) / (r * 0.95);
                    const double d = std::sqrt(dx * dx + dy * dy);
                    const double n = fbm(x * 0.32, y * 0.32 + t * 0.7, seed, 3);
                    double heat = heat0 * (1.25 - d) + (n - 0.5) * 0.7;
                    if (t >= 3) heat -= (n < 0.42 ? 0.25 : 0) + (d < 0.3 ? 0.2 * tt : 0);
                    if (heat > 0.1 + bayer(x, y) * 0.08) c.set(x, y, FIRE.atf(0.15 + heat * 0.95));
                }
        }
        // the pieces of the body, thrown out and falling, charring as they fly
        if (t < 10)
            for (const Chunk& ch : chunks) {
                const double x = ch.x + ch.vx * t * 1.1, y = ch.y + ch.vy * t + 0.22 * t * t;
                for (std::size_t k = 0; k < ch.at.size(); ++k) {
                    const int px = int(std::lround(x)) + ch.at[k].first, py = int(std::lround(y)) + ch.at[k].second;
                    if (py >= ground) continue;
                    if (t >= 2 && ((px * 7 + py * 3 + int(k)) % 10) < t) continue;
                    uint8_t v = ch.col[k];
                    if (t == 0) v = FIRE.at(11 + int((px + py) % 4));  // the body flashes white hot
                    else if (t >= 3) v = GREY.at(2 + int(k % 3));
                    else if (k % 2) v = FIRE.at(9);
                    c.set(px, py, v);
                }
            }
        // the flash of the first frames
        if (t < 2) {
            const double r = t == 0 ? 3.5 : 2.2;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                    const double d = std::sqrt(dx * dx + dy * dy);
                    const bool ray = t == 0 && (std::abs(dx) < 0.8 || std::abs(dy) < 0.8) && d < r * 2.2;
                    if (d < r || ray) c.set(x, y, d < r * 0.6 ? SHOT_CORE : FIRE.at(14));
                }
        }
        // sparks
        if (t >= 1 && t < 9)
            for (const Spark& s : sparks) {
                const int px = int(std::lround(cx + s.vx * t * 1.6)), py = int(std::lround(cy + s.vy * t * 1.6 + 0.15 * t * t));
                if (py < ground) c.set(px, py, t < 5 ? SHOT_CORE : FIRE.at(11));
            }
        out.push_back(c);
    }
    return out;
}

// ----- the misc bank ------------------------------------------------------------------------------------
std::vector<Canvas> draw_misc() {
    using namespace pal;
    std::vector<Canvas> bank;
    // 0: the clod, a clump of dark smoke drifting over the level
    {
        Canvas c(18, 11);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                double dens = 0, lit = 0;
                const double blobs[4][3] = {{5.5, 6.0, 4.2}, {10.5, 4.8, 4.6}, {13.8, 6.6, 3.4}, {8.5, 7.2, 3.8}};
                for (auto& b : blobs) {
                    const double dx = (x + 0.5 - b[0]) / b[2], dy = (y + 0.5 - b[1]) / (b[2] * 0.8);
                    const double d2 = dx * dx + dy * dy;
                    if (d2 < 1 && 1 - d2 > dens) {
                        dens = 1 - d2;
                        lit = light_of(dx, dy);
                    }
                }
                const double n = fbm(x * 0.45, y * 0.45, 911, 2);
                if (dens * 1.5 + (n - 0.5) * 0.6 > 0.25 + bayer(x, y) * 0.35) c.set(x, y, GREY.atf(0.1 + lit * 0.38));
            }
        bank.push_back(c);
    }
    // 1: appearing, the figure still made of light, crouched as it forms
    {
        Canvas fig = player_figure(90, 0, false, 0.74, PW, 23, PCX, 0);
        fig.stand_on(22);
        const Palette& p = game_palette();
        Canvas c(PW, 23);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const uint8_t v = fig.get(x, y);
                if (!v) continue;
                const double lum = (p[v * 3] * 0.3 + p[v * 3 + 1] * 0.59 + p[v * 3 + 2] * 0.11) / 63.0;
                double b = 0.25 + lum * 1.3;
                if (y % 3 == 1) b -= 0.35;  // scan lines of the beam
                c.set(x, y, STROBE.atf(b));
            }
        Rng rng(4242);
        for (int i = 0; i < 14; ++i) {
            const int x = rng.below(PW), y = rng.below(22);
            if (!c.get(x, y)) c.set(x, y, i % 3 ? STROBE.at(12) : SHOT_CORE);
        }
        bank.push_back(c);
    }
    // 2-16: the player's explosion; his body bursts from the frame facing the viewer
    {
        Canvas body = player_figure(90, 0, false, 1.0, PW, PH, PCX, 0);
        body.stand_on(PH - 1);
        const Canvas shifted = body.crop(0, 4, PW, 28);  // the explosion stands 4 rows higher
        for (Canvas& c : explosion(PW, 28, PCX, 15, 27, 15, 0, 31337, &shifted)) bank.push_back(c);
    }
    // 17: the shot, a hot bolt; its hit point is at (4, 0)
    {
        Canvas c(12, 4);
        const char* rows[4] = {"..abbbbba...", ".bcddddddcb.", ".bcddddddcb.", "..abbbbba..."};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 12; ++x) {
                const char k = rows[y][x];
                if (k == 'a') c.set(x, y, STROBE.at(5));
                if (k == 'b') c.set(x, y, STROBE.at(10));
                if (k == 'c') c.set(x, y, STROBE.at(14));
                if (k == 'd') c.set(x, y, SHOT_CORE);
            }
        bank.push_back(c);
    }
    return bank;
}

}  // namespace art
