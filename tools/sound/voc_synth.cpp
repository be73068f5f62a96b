// The game's sounds, made in code: four effects and the intro's tune, 8-bit mono, with fixed-seed noise so
// every build writes the same bytes. Each sound fades in and out so it starts and ends on silence.
#include <algorithm>
#include <cmath>

#include "animation/intro.h"

namespace intro {

namespace {

constexpr double rate = 1000000.0 / (256 - effect_time_constant);
constexpr double two_pi = 6.283185307179586;

struct Noise {
    uint32_t s;
    explicit Noise(uint32_t seed) : s(seed) {}
    double next() {  // [-1, 1)
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (s >> 8) * (2.0 / 16777216.0) - 1.0;
    }
};

// One-pole low-pass with its cut-off in Hz.
struct LowPass {
    double y = 0;
    double step(double x, double cutoff) {
        double a = 1.0 - std::exp(-two_pi * cutoff / rate);
        y += a * (x - y);
        return y;
    }
};

std::size_t samples_for(double seconds) { return static_cast<std::size_t>(seconds * rate); }

// Peak to `level`, short fades at both ends, then to unsigned bytes around 128.
std::vector<uint8_t> finish(std::vector<double> v, double level, double fade_in_s, double fade_out_s) {
    double peak = 1e-9;
    for (double x : v) peak = std::max(peak, std::fabs(x));
    const std::size_t n = v.size();
    const std::size_t in = std::max<std::size_t>(1, samples_for(fade_in_s));
    const std::size_t out = std::max<std::size_t>(1, samples_for(fade_out_s));
    std::vector<uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) {
        double g = level / peak;
        if (i < in) g *= static_cast<double>(i) / static_cast<double>(in);
        if (n - 1 - i < out) g *= static_cast<double>(n - 1 - i) / static_cast<double>(out);
        double s = std::clamp(128.0 + 127.0 * g * v[i], 0.0, 255.0);
        bytes[i] = static_cast<uint8_t>(std::lround(s));
    }
    return bytes;
}

}  // namespace

// A shot: a square-ish zap falling fast in pitch over a puff of noise.
std::vector<uint8_t> synth_shot() {
    const std::size_t n = samples_for(0.22);
    std::vector<double> v(n);
    Noise noise(0x5107u);
    LowPass puff;
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / rate;
        double f = 260.0 + 1500.0 * std::exp(-t / 0.04);
        phase += f / rate;
        double tone = std::tanh(4.0 * std::sin(two_pi * phase)) * std::exp(-t / 0.09);
        double hiss = puff.step(noise.next(), 3000.0) * std::exp(-t / 0.015);
        v[i] = 0.7 * tone + 0.8 * hiss;
    }
    return finish(std::move(v), 0.9, 0.002, 0.02);
}

// An explosion: darkening noise, a low thump underneath and crackles in the first half.
std::vector<uint8_t> synth_explosion() {
    const std::size_t n = samples_for(1.2);
    std::vector<double> v(n);
    Noise noise(0xE8B1u);
    LowPass body1, body2, crack;
    double phase = 0;
    double crackle = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / rate;
        double cutoff = 180.0 + 2600.0 * std::exp(-t / 0.18);
        double rumble = body2.step(body1.step(noise.next(), cutoff), cutoff * 1.5);
        double f = 34.0 + 50.0 * std::exp(-t / 0.12);
        phase += f / rate;
        double thump = std::sin(two_pi * phase) * std::exp(-t / 0.22);
        if (t < 0.6 && (noise.s & 0x3FF) < 6) crackle = (noise.next() > 0 ? 1.0 : -1.0) * (1.0 - t / 0.6);
        crackle *= 0.93;
        double pop = crack.step(crackle, 2500.0);
        v[i] = (2.2 * rumble * std::exp(-t / 0.4) + 0.8 * thump + 0.9 * pop);
    }
    return finish(std::move(v), 0.92, 0.003, 0.08);
}

// The player fried: a crackling electric buzz with a whine falling away under it.
std::vector<uint8_t> synth_fried() {
    const std::size_t n = samples_for(1.1);
    std::vector<double> v(n);
    Noise noise(0xF21Du);
    LowPass hiss_low;
    double buzz_phase = 0, whine_phase = 0;
    double gate = 1.0;
    const std::size_t gate_step = samples_for(0.012);
    for (std::size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / rate;
        if (i % gate_step == 0) gate = 0.35 + 0.65 * (0.5 + 0.5 * noise.next());
        buzz_phase += 110.0 / rate;
        double saw = 2.0 * (buzz_phase - std::floor(buzz_phase)) - 1.0;
        double buzz = std::clamp(2.5 * saw, -1.0, 1.0) * gate;
        double f = 150.0 + 1100.0 * std::exp(-t / 0.35);
        whine_phase += f / rate;
        double whine = std::sin(two_pi * whine_phase);
        double white = noise.next();
        double sizzle = (white - hiss_low.step(white, 1800.0)) * gate;
        double fall = 1.0 - t / 1.1;
        v[i] = fall * (0.55 * buzz + 0.45 * whine + 0.5 * sizzle);
    }
    return finish(std::move(v), 0.88, 0.003, 0.06);
}

// A ricochet: a knock, then a singing whine that rises for a moment and falls away with a wobble.
std::vector<uint8_t> synth_ricochet() {
    const std::size_t n = samples_for(0.6);
    std::vector<double> v(n);
    Noise noise(0x41C1u);
    LowPass knock_low;
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / rate;
        double f = t < 0.03 ? 1700.0 + 1000.0 * (t / 0.03) : 2700.0 * std::exp(-(t - 0.03) / 0.55);
        f *= 1.0 + 0.03 * std::sin(two_pi * 28.0 * t);
        phase += f / rate;
        double whine = (std::sin(two_pi * phase) + 0.25 * std::sin(2.0 * two_pi * phase)) * std::exp(-t / 0.22);
        double white = noise.next();
        double knock = (white - knock_low.step(white, 900.0)) * std::exp(-t / 0.006);
        v[i] = 0.8 * whine + 0.9 * knock;
    }
    return finish(std::move(v), 0.9, 0.002, 0.03);
}

// The intro's tune: a rising whoosh while the glow sweeps the title, then four bell notes as the name lights.
// It ends before the animation's last picture, where the player stops the voice.
std::vector<uint8_t> synth_jingle() {
    const std::size_t n = samples_for(3.1);
    std::vector<double> v(n, 0.0);
    Noise noise(0x7A11u);
    LowPass low, lower;
    for (std::size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / rate;
        if (t >= 1.9) break;
        double swell = std::sin(3.14159265 * t / 1.9);
        double cutoff = 250.0 + 2800.0 * (t / 1.9);
        double white = noise.next();
        double band = low.step(white, cutoff) - lower.step(white, cutoff * 0.3);
        v[i] += 1.1 * band * swell * swell;
    }
    struct Note {
        double start, freq, decay, index;
    };
    const Note notes[] = {{1.45, 440.0, 0.5, 2.0},
                          {1.65, 554.37, 0.5, 1.8},
                          {1.85, 659.26, 0.55, 1.5},
                          {2.05, 880.0, 0.9, 1.1},
                          {2.05, 1318.5, 0.7, 0.6}};
    for (const Note& note : notes) {
        for (std::size_t i = samples_for(note.start); i < n; ++i) {
            double t = static_cast<double>(i) / rate - note.start;
            double env = std::min(1.0, t / 0.004) * std::exp(-t / note.decay);
            double mod = note.index * std::exp(-t / 0.25) * std::sin(two_pi * 2.0 * note.freq * t);
            v[i] += 0.45 * env * std::sin(two_pi * note.freq * t + mod);
        }
    }
    return finish(std::move(v), 0.85, 0.005, 0.35);
}

std::vector<uint8_t> make_voc(const std::vector<uint8_t>& samples, uint8_t time_constant) {
    return make_voc(samples, time_constant, 0, 0);
}

std::vector<uint8_t> make_voc(const std::vector<uint8_t>& data, uint8_t time_constant, int pack, std::size_t block_bytes) {
    static const char magic[] = "Creative Voice File\x1A";
    std::vector<uint8_t> out(magic, magic + 20);
    auto put16 = [&out](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto block = [&out](uint8_t type, std::size_t length) {
        out.push_back(type);
        out.push_back(static_cast<uint8_t>(length));
        out.push_back(static_cast<uint8_t>(length >> 8));
        out.push_back(static_cast<uint8_t>(length >> 16));
    };
    put16(26);      // where the first block starts
    put16(0x010A);  // version 1.10
    put16(static_cast<uint16_t>(~0x010A + 0x1234));  // check word 1129h
    constexpr std::size_t largest = 0xFFFFFF - 2;     // a block's length has three bytes
    const std::size_t per_block = block_bytes == 0 ? largest : std::min(block_bytes, largest);
    std::size_t at = std::min(data.size(), per_block);
    block(1, at + 2);  // sound data
    out.push_back(time_constant);
    out.push_back(static_cast<uint8_t>(pack));
    out.insert(out.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(at));
    while (at < data.size()) {
        const std::size_t n = std::min(data.size() - at, per_block);
        block(2, n);  // continuation
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    }
    out.push_back(0);  // terminator
    return out;
}

}  // namespace intro
