// The intro: the title picture comes alive. A glow sweeps across it throwing sparks, the name pulses twice
// and a star twinkles on it. Drawn in code inside the title's own palette, which the animation sets and
// keeps, so the fade that follows it starts from the colours on the screen.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "flics/flics.h"
#include "animation/intro.h"
#include "platform/platform.h"

namespace intro {

namespace {

using Page = std::vector<uint8_t>;
using Rgb6 = std::array<uint8_t, 768>;

constexpr int pictures = 30;
constexpr uint16_t speed = 8;  // 1/70 s per frame, as the game plays it
constexpr int levels = 8;      // glow steps

struct Title {
    Page page;
    Rgb6 rgb6{};
};

// The title as the game's loader reads it: version 5 or more, run-length pixels from byte 128 on, the
// 256-colour palette after the marker 12 at the end.
Title read_title(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (!f.eof() && !f) throw std::runtime_error("cannot read " + path);
    if (b.size() < 128 + 769) throw std::runtime_error(path + ": too short for a 256-colour PCX picture");
    if (b[1] < 5) throw std::runtime_error(path + ": PCX version below 5 has no 256-colour palette");
    const std::size_t palette = b.size() - 769;
    if (b[palette] != 12) throw std::runtime_error(path + ": no 256-colour palette at the end");
    Title t;
    t.page.assign(page_size, 0);
    std::size_t out = 0;
    for (std::size_t i = 128; i < palette && out < page_size; ++i) {
        uint8_t c = b[i];
        std::size_t n = 1;
        if (c >= 0xC0) {
            if (++i >= palette) break;
            n = c & 0x3F;
            c = b[i];
        }
        for (; n > 0 && out < page_size; --n) t.page[out++] = c;
    }
    for (int i = 0; i < 768; ++i) t.rgb6[i] = static_cast<uint8_t>(b[palette + 1 + i] >> 2);
    return t;
}

struct Rng {
    uint32_t s;
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    double real() { return (next() >> 8) * (1.0 / 16777216.0); }
    double range(double a, double b) { return a + (b - a) * real(); }
};

// What the palette offers for light: for each entry, the entries closest to it lit 1..levels steps
// towards a warm white.
struct Light {
    std::array<std::array<uint8_t, 256>, levels + 1> lit{};
    std::array<double, 256> luma{};

    explicit Light(const Rgb6& pal) {
        for (int i = 0; i < 256; ++i)
            luma[i] = 0.30 * pal[3 * i] + 0.59 * pal[3 * i + 1] + 0.11 * pal[3 * i + 2];
        const double target[3] = {63, 60, 50};
        for (int k = 0; k <= levels; ++k) {
            double a = 0.85 * k / levels;
            for (int i = 0; i < 256; ++i) {
                double want[3];
                for (int c = 0; c < 3; ++c) want[c] = pal[3 * i + c] + a * (target[c] - pal[3 * i + c]);
                lit[k][i] = k == 0 ? static_cast<uint8_t>(i) : nearest(pal, want);
            }
        }
    }
    static uint8_t nearest(const Rgb6& pal, const double* want) {
        int best = 0;
        double best_d = 1e18;
        for (int i = 0; i < 256; ++i) {
            double dr = pal[3 * i] - want[0], dg = pal[3 * i + 1] - want[1], db = pal[3 * i + 2] - want[2];
            double d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (d < best_d) {
                best_d = d;
                best = i;
            }
        }
        return static_cast<uint8_t>(best);
    }
    uint8_t at(int level, uint8_t c) const { return lit[std::clamp(level, 0, levels)][c]; }
};

struct Spark {
    double x, y, vx, vy;
    int life;
};

// Draws pictures 1 to `pictures` (1 is the title itself).
std::vector<Page> draw_pictures(const Title& title) {
    const Light light(title.rgb6);
    const Page& base = title.page;

    // The name: the band of rows in the upper half richest in the picture's brightest tenth, and in that
    // band the pixels at least half as bright as its brightest.
    std::vector<double> lum(page_size);
    for (std::size_t i = 0; i < page_size; ++i) lum[i] = light.luma[base[i]];
    std::vector<double> sorted = lum;
    std::nth_element(sorted.begin(), sorted.begin() + page_size * 9 / 10, sorted.end());
    const double threshold = std::max(sorted[page_size * 9 / 10], 8.0);
    std::array<int, page_height> bright_in_row{};
    for (std::size_t i = 0; i < page_size; ++i)
        if (lum[i] >= threshold) ++bright_in_row[i / page_width];
    int peak = 0;
    for (int y = 0; y < page_height / 2; ++y)
        if (bright_in_row[y] > bright_in_row[peak]) peak = y;
    int band_top = peak, band_bottom = peak;
    auto in_band = [&](int y) { return y >= 0 && y < page_height && bright_in_row[y] * 5 >= bright_in_row[peak]; };
    while (in_band(band_top - 1) || in_band(band_top - 2)) --band_top;
    while (in_band(band_bottom + 1) || in_band(band_bottom + 2)) ++band_bottom;
    double band_max = 0;
    for (int y = band_top; y <= band_bottom; ++y)
        for (int x = 0; x < page_width; ++x) band_max = std::max(band_max, lum[static_cast<std::size_t>(y) * page_width + x]);
    std::vector<bool> name(page_size);
    int left = page_width, right = -1, top = page_height;
    for (std::size_t i = 0; i < page_size; ++i) {
        int row = static_cast<int>(i / page_width);
        name[i] = bright_in_row[peak] > 0 && row >= band_top && row <= band_bottom && lum[i] >= 0.5 * band_max &&
                  lum[i] > 0;
        if (!name[i]) continue;
        int x = static_cast<int>(i % page_width), y = static_cast<int>(i / page_width);
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
    }
    // The star sits on the upper edge of the name's right-hand quarter.
    int star_x = page_width * 3 / 4, star_y = page_height / 3;
    if (right >= 0) {
        int from = left + (right - left) * 3 / 4;
        for (int y = top; y < page_height && star_y == page_height / 3; ++y)
            for (int x = right; x >= from; --x)
                if (name[static_cast<std::size_t>(y) * page_width + x]) {
                    star_x = x;
                    star_y = y;
                    break;
                }
    }

    std::vector<Page> out;
    out.push_back(base);
    Rng rng{0x2A17C0DEu};
    std::vector<Spark> sparks;
    for (int t = 1; t < pictures; ++t) {
        Page p = base;
        // The sweep, on the diagonal u = x + y / 2, frames 1 to 15.
        if (t <= 15) {
            const double centre = -20.0 + (t - 1) * (500.0 / 14.0);
            const double half = 38.0;
            for (int y = 0; y < page_height; ++y)
                for (int x = 0; x < page_width; ++x) {
                    double d = std::fabs(x + 0.5 * y - centre) / half;
                    if (d >= 1.0) continue;
                    double g = (1.0 - d) * (1.0 - d);
                    std::size_t i = static_cast<std::size_t>(y) * page_width + x;
                    p[i] = light.at(static_cast<int>(std::lround(g * levels * 0.9)), base[i]);
                }
            if (t >= 2) {
                for (int k = 0; k < 7; ++k) {
                    double y = rng.range(10, page_height - 10);
                    double x = centre - 0.5 * y + rng.range(-6, 6);
                    sparks.push_back({x, y, rng.range(2.0, 7.0), rng.range(-5.0, 0.5), 3 + static_cast<int>(rng.next() % 4)});
                }
            }
        }
        // The name pulses twice, frames 15 to 29, giving off sparks.
        if (t >= 15) {
            double pulse = 0.5 - 0.5 * std::cos(6.283185307 * (t - 15) / 7.0);
            int level = static_cast<int>(std::lround(pulse * levels * 0.8));
            for (std::size_t i = 0; i < page_size; ++i)
                if (name[i]) p[i] = light.at(level, base[i]);
            if (right >= 0) {  // a trickle on every frame, a burst at each peak
                for (int k = 0; k < (t == 18 || t == 25 ? 14 : 2); ++k) {
                    double x = rng.range(left, right);
                    double y = rng.range(top, top + 20);
                    sparks.push_back({x, y, rng.range(-4.0, 4.0), rng.range(-6.0, -1.0), 3 + static_cast<int>(rng.next() % 4)});
                }
            }
        }
        // Sparks: a bright head and a fading tail, falling a little each frame.
        for (Spark& s : sparks) {
            for (int k = 2; k >= 0; --k) {
                int x = static_cast<int>(std::lround(s.x - k * s.vx * 0.35));
                int y = static_cast<int>(std::lround(s.y - k * s.vy * 0.35));
                if (x < 0 || y < 0 || x >= page_width || y >= page_height) continue;
                std::size_t i = static_cast<std::size_t>(y) * page_width + x;
                p[i] = light.at(levels - 3 * k, base[i]);
                if (k > 0) continue;
                static const int around[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
                for (const auto& a : around) {
                    int ax = x + a[0], ay = y + a[1];
                    if (ax < 0 || ay < 0 || ax >= page_width || ay >= page_height) continue;
                    std::size_t j = static_cast<std::size_t>(ay) * page_width + ax;
                    p[j] = std::max(p[j] == base[j] ? base[j] : p[j], light.at(levels - 3, base[j]),
                                    [&](uint8_t a1, uint8_t b1) { return light.luma[a1] < light.luma[b1]; });
                }
            }
            s.x += s.vx;
            s.y += s.vy;
            s.vy += 0.7;
            --s.life;
        }
        std::erase_if(sparks, [](const Spark& s) { return s.life <= 0; });
        // The star twinkles on the name, frames 23 to 29, and stays small on the last picture.
        if (t >= 23) {
            static const int arms[] = {2, 5, 8, 6, 4, 3, 3};
            int arm = arms[t - 23];
            for (int d = -arm; d <= arm; ++d) {
                int level = levels - std::abs(d) * levels / (arm + 1);
                for (int axis = 0; axis < 2; ++axis) {
                    int x = star_x + (axis ? 0 : d), y = star_y + (axis ? d : 0);
                    if (x < 0 || y < 0 || x >= page_width || y >= page_height) continue;
                    std::size_t i = static_cast<std::size_t>(y) * page_width + x;
                    p[i] = light.at(level, base[i]);
                }
            }
        }
        out.push_back(std::move(p));
    }
    return out;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + path);
}

// A change record: line changes, or a byte-run picture when that is smaller.
std::vector<uint8_t> change_record(const Page& before, const Page& after) {
    auto lc = chunk_lc(before.data(), after.data());
    if (lc.empty()) return picture_record({});
    auto brun = chunk_brun(after.data());
    return picture_record({lc.size() <= brun.size() ? lc : brun});
}

// Plays the records through the game's frame decoder and checks that each picture comes out as drawn and
// the title's colours are set.
void check(const std::vector<std::vector<uint8_t>>& records, const std::vector<Page>& expected, const Rgb6& rgb6) {
    Page page(page_size, 0);
    std::size_t next = 0;
    for (const auto& r : records) {
        flics::FRAME_HDR h;
        flics::load(r.data(), h);
        if (h.MAGIC == flics::VOC_MAGIC) continue;
        flics::FRAMEUNCOMP(page.data(), h, std::span<const uint8_t>(r).subspan(16));
        const Page& want = next < expected.size() ? expected[next] : expected[0];  // the ring leads back
        ++next;
        if (page != want) throw std::logic_error("zmrlo.fls: a frame does not decode to the picture drawn");
    }
    if (std::memcmp(platform::dac(), rgb6.data(), 768) != 0)
        throw std::logic_error("zmrlo.fls: the colours do not decode to the title's");
}

}  // namespace

}  // namespace intro

void build_intro_and_sounds(const std::string& dir) {
    using namespace intro;
    const std::string d = dir + "/";
    const Title title = read_title(d + "zmrlo.pcx");
    const std::vector<Page> pics = draw_pictures(title);

    // The title in full with its colours, the tune, the changes, and the ring back to the title.
    std::vector<std::vector<uint8_t>> records;
    records.push_back(picture_record({chunk_color(title.rgb6.data()), chunk_brun(pics[0].data())}));
    records.push_back(sound_record(make_voc(synth_jingle(), effect_time_constant)));
    for (std::size_t i = 1; i < pics.size(); ++i) records.push_back(change_record(pics[i - 1], pics[i]));
    records.push_back(change_record(pics.back(), pics.front()));
    check(records, pics, title.rgb6);
    write_file(d + "zmrlo.fls", fli_file(records, speed));

    const struct {
        const char* name;
        std::vector<uint8_t> (*make)();
    } effects[] = {{"ghit.voc", synth_shot}, {"expl.voc", synth_explosion}, {"fried.voc", synth_fried},
                   {"ric1.voc", synth_ricochet}};
    for (const auto& e : effects) {
        std::vector<uint8_t> voc = make_voc(e.make(), effect_time_constant);
        if (voc.size() > 65528) throw std::logic_error(std::string(e.name) + " over 65528 bytes");
        write_file(d + e.name, voc);
    }
}
