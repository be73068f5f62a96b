// Measures what the voice driver hands the host's device, through SDL's disk driver, against sox:
//   zmarlo_voice_check resample DIR FILE.voc...  each voice alone, against `sox FILE -r RATE rate -v`: the
//                                                deviation in 0..4.5 kHz and what lies above 6.6 kHz (images)
//   zmarlo_voice_check spacing DIR FILE.voc      60 plays, one every 1/35 s: the spacing of their onsets
//   zmarlo_voice_check pause DIR FILE.voc        a pause 300 ms in for 200 ms: the largest step it makes
//   zmarlo_voice_check noise DIR                 5 s of white noise at 11111 Hz: the top of the band and the
//                                                images just above it, against 0.5..4 kHz
// DIR holds the captures. Times are the device's own: its frames over its measured rate.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "dsound/dsound.h"
#include "platform/platform.h"

namespace {

using steady = std::chrono::steady_clock;
constexpr double pi = 3.141592653589793;

// Reads a whole file as little-endian signed 16-bit samples; an odd trailing byte is dropped, and
// a file that cannot be opened reads as empty.
std::vector<int16_t> read_s16(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<char> b((std::istreambuf_iterator<char>(f)), {});
    std::vector<int16_t> v(b.size() / 2);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<int16_t>(static_cast<uint8_t>(b[2 * i]) | static_cast<uint8_t>(b[2 * i + 1]) << 8);
    return v;
}

// One run on the device: the samples SDL's disk driver wrote, the rate they were measured to
// arrive at, and the rate the device was opened at.
struct capture {
    std::vector<int16_t> samples;
    double rate = 0;  // the device's frames per second of wall time
    // The device's opened rate, used as the sample rate for the spectra and for the sox reference.
    int nominal = 0;
};

// Runs `play` with the host's device writing to `path`.
template <class F>
capture on_device(const std::string& path, F play) {
    // Overwrite is set to 1, so any driver or file already named in the environment is replaced;
    // both must be set before SCARDSETUP opens the device.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    platform::set_voice_device(platform::VoiceDevice::host);
    capture c;
    // Without a device no check can run, so the whole program stops with status 1.
    if (!dsound::SCARDSETUP(0, 0)) {
        std::fprintf(stderr, "no audio device opens\n");
        std::exit(1);
    }
    const steady::time_point start = steady::now();
    play();
    // The 100 ms after `play` returns lets the device write out its last buffers before the stats
    // are read and the device is closed.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Read while the device is still open, before SCARDCLEANUP.
    c.nominal = platform::voice_state().device_rate;
    const platform::voice_timing t = platform::voice_timing_stats();
    const double seconds = std::chrono::duration<double>(steady::now() - start).count();
    dsound::SCARDCLEANUP();
    c.samples = read_s16(path);
    // Frames written over wall seconds since `start`, e.g. 88200 frames in 2.0 s give 44100 frames
    // a second.
    c.rate = static_cast<double>(c.samples.size()) / seconds;
    std::printf("  device: %llu calls, %llu late, PLAY to first sample %.2f ms mean, %.2f ms max; longest call %.2f ms, "
                "lock held %.2f ms at most\n",
                static_cast<unsigned long long>(t.callbacks), static_cast<unsigned long long>(t.late_callbacks),
                t.latency_mean_ms, t.latency_max_ms, t.callback_work_max_ms, t.lock_held_max_ms);
    return c;
}

// Polls every 1 ms until the voice driver's status word drops to zero.
void wait_end() {
    while (dsound::STATUSWORD != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// In-place iterative radix-2 FFT; the size must be a power of two, which the 4096 of `bands` is.
void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // Bit-reversal permutation: `j` is kept as the bit-reversed `i`, incremented by carrying from
    // the top bit down; swapping only when i < j moves each pair once.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Butterflies of growing length; `u` steps through the powers of the twiddle `w`,
    // e^(-2πi/len).
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * pi / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> u = 1;
            for (std::size_t k = 0; k < len / 2; ++k, u *= w) {
                const auto x = a[i + k], y = a[i + k + len / 2] * u;
                a[i + k] = x + y;
                a[i + k + len / 2] = x - y;
            }
        }
    }
}

// Power in bands of `band` Hz: Hann-windowed 4096-point frames, half overlapping, summed.
std::vector<double> bands(const std::vector<double>& x, double rate, double band) {
    constexpr std::size_t n = 4096;
    // One slot per band up to half the rate, e.g. rate 22050 and band 250 give 45 slots; the
    // highest FFT bin, 2047, maps to 2047 x 22050 / 4096 / 250 = 44.07, slot 44.
    std::vector<double> out(static_cast<std::size_t>(rate / 2 / band) + 1);
    // The max() lets input shorter than 4096 still yield one zero-padded frame; otherwise frames
    // start every 2048 samples and stay inside the input.
    for (std::size_t at = 0; at + n <= std::max(x.size(), n); at += n / 2) {
        std::vector<std::complex<double>> a(n);
        for (std::size_t i = 0; i < n; ++i)
            a[i] = (at + i < x.size() ? x[at + i] : 0.0) * (0.5 - 0.5 * std::cos(2 * pi * static_cast<double>(i) / n));
        fft(a);
        // Bin 0, the DC level, is skipped; each other bin adds its power to the band that holds
        // its frequency.
        for (std::size_t k = 1; k < n / 2; ++k) out[static_cast<std::size_t>(k * rate / n / band)] += std::norm(a[k]);
        if (at + n >= x.size()) break;
    }
    return out;
}

// The floor of 1e-30 keeps an empty band at -300 dB instead of taking the log of zero.
double db(double p) { return 10 * std::log10(std::max(p, 1e-30)); }

int resample(const std::string& dir, const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        std::printf("%s\n", file.c_str());
        dsound::TSOUND voice(file);
        // A file that fails to load ends the run with 1, and the files after it are not checked.
        if (!voice.INITOK) return 1;
        const capture c = on_device(dir + "/ours.raw", [&voice] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            voice.PLAY();
            wait_end();
        });
        // sox resamples the same file to the device's rate as raw signed 16-bit, with its
        // very-high-quality rate effect, as the reference.
        const std::string cmd = "sox '" + file + "' -t s16 -r " + std::to_string(c.nominal) + " '" + dir + "/ref.raw' rate -v";
        if (std::system(cmd.c_str()) != 0) return 1;
        const std::vector<int16_t> ref16 = read_s16(dir + "/ref.raw");
        // Ours from its first sound on, lined up with the reference where they match best.
        std::size_t first = 0;
        while (first < c.samples.size() && c.samples[first] == 0) ++first;
        // Starting 200 samples before the first non-zero sample gives the 0..399 lag search room
        // on both sides of the onset.
        const std::size_t from = first > 200 ? first - 200 : 0;
        long best_lag = 0;
        double best = -1e300;
        // Cross-correlation over at most the first 20000 reference samples; the lag with the
        // largest dot product lines ours up with sox.
        for (long lag = 0; lag < 400; ++lag) {
            double s = 0;
            for (std::size_t i = 0; i < std::min<std::size_t>(ref16.size(), 20000); ++i) {
                const std::size_t j = from + static_cast<std::size_t>(lag) + i;
                if (j < c.samples.size()) s += static_cast<double>(ref16[i]) * c.samples[j];
            }
            if (s > best) best = s, best_lag = lag;
        }
        // Past the end of the capture ours is padded with zeros.
        std::vector<double> ours(ref16.size()), ref(ref16.size());
        for (std::size_t i = 0; i < ref16.size(); ++i) {
            const std::size_t j = from + static_cast<std::size_t>(best_lag) + i;
            ours[i] = j < c.samples.size() ? c.samples[j] : 0;
            ref[i] = ref16[i];
        }
        const double band = 250;
        const std::vector<double> bo = bands(ours, c.nominal, band), br = bands(ref, c.nominal, band);
        double peak = 0, total = 0, image = 0, ref_image = 0, ref_total = 0, worst = 0;
        // Loudest reference band; peak x 1e-4 is 40 dB under it and decides which bands count.
        for (double p : br) peak = std::max(peak, p);
        for (std::size_t k = 0; k < bo.size(); ++k) {
            // Band centres: band 17 is at 4375 Hz and counts below 4.5 kHz, band 18 at 4625 Hz
            // does not.
            const double hz = (static_cast<double>(k) + 0.5) * band;
            total += bo[k];
            ref_total += br[k];
            // Power above 6.6 kHz is summed for both, to be reported as a share of each one's
            // total.
            if (hz > 6600) image += bo[k], ref_image += br[k];
            if (hz < 4500 && br[k] > peak * 1e-4) worst = std::max(worst, std::fabs(db(bo[k]) - db(br[k])));
        }
        std::printf("  0..4.5 kHz: %.2f dB at most from sox (bands within 40 dB of the loudest); above 6.6 kHz: "
                    "%.1f dB of the whole (sox: %.1f dB)\n",
                    worst, db(image) - db(total), db(ref_image) - db(ref_total));
    }
    return 0;
}

int spacing(const std::string& dir, const std::string& file) {
    dsound::TSOUND shot(file);
    if (!shot.INITOK) return 1;
    // 1e9 / 35 = 28571428 ns, one frame at 35 a second.
    const auto frame = std::chrono::nanoseconds(1000000000 / 35);
    std::vector<steady::time_point> played;
    const capture c = on_device(dir + "/spacing.raw", [&shot, &played, frame] {
        // Each wake-up time is set from the last one, not from when the thread woke, so late
        // wake-ups do not drift the schedule; `played` records when the plays actually happened.
        auto next = steady::now() + std::chrono::milliseconds(50);
        for (int k = 0; k < 60; ++k) {
            std::this_thread::sleep_until(next);
            played.push_back(steady::now());
            shot.PLAY();
            next += frame;
        }
        wait_end();
    });
    // Onsets: where the output best matches the first 10 ms of the first shot (normalised correlation above
    // 0.9, the best within 20 ms).
    std::size_t first = 0;
    while (first < c.samples.size() && c.samples[first] == 0) ++first;
    // 10 ms of frames, e.g. 441 at 44100 frames a second.
    const auto t = static_cast<std::size_t>(c.rate / 100);
    // Fewer than 10 ms of output after the first sound means there is no template, and the check
    // fails with 1.
    if (first + t > c.samples.size()) return 1;
    const std::vector<double> tpl(c.samples.begin() + static_cast<std::ptrdiff_t>(first),
                                  c.samples.begin() + static_cast<std::ptrdiff_t>(first + t));
    double tn = 0;
    for (double v : tpl) tn += v * v;
    // Windows of silence get 0 instead of dividing by a zero norm.
    std::vector<double> ncc(c.samples.size(), 0.0);
    for (std::size_t i = 0; i + t < c.samples.size(); ++i) {
        double s = 0, xn = 0;
        for (std::size_t k = 0; k < t; ++k) {
            const double x = c.samples[i + k];
            s += tpl[k] * x;
            xn += x * x;
        }
        ncc[i] = xn > 0 ? s / std::sqrt(tn * xn) : 0;
    }
    std::vector<std::size_t> onsets;
    // 20 ms of frames, e.g. 882 at 44100.
    const auto gap = static_cast<std::size_t>(c.rate * 0.02);
    for (std::size_t i = 0; i < ncc.size(); ++i) {
        if (ncc[i] < 0.9) continue;
        std::size_t best = i;
        for (std::size_t k = i; k < std::min(ncc.size(), i + gap); ++k)
            if (ncc[k] > ncc[best]) best = k;
        onsets.push_back(best);
        // Skipping to half a gap past the best match keeps one shot from being counted twice,
        // while the next shot, 28.6 ms on, is still found.
        i = best + gap / 2;
    }
    // Each spacing against that of the two plays (the player's own sleeps wake late on a busy machine).
    double lo = 1e9, hi = 0, worst = 0, sum = 0;
    const std::size_t n = std::min(onsets.size(), played.size());
    for (std::size_t k = 1; k < n; ++k) {
        // E.g. onsets 1260 frames apart at 44100 frames a second are 28.57 ms apart.
        const double ms = 1000.0 * static_cast<double>(onsets[k] - onsets[k - 1]) / c.rate;
        const double asked = std::chrono::duration<double, std::milli>(played[k] - played[k - 1]).count();
        lo = std::min(lo, ms);
        hi = std::max(hi, ms);
        worst = std::max(worst, std::fabs(ms - asked));
        sum += std::fabs(ms - asked);
    }
    std::printf("  %zu onsets found of 60; spacing %.2f..%.2f ms; against the spacing of their plays: %.2f ms off at "
                "most, %.2f ms on average; device at %.0f frames a second\n",
                onsets.size(), lo, hi, worst, sum / static_cast<double>(n - 1), c.rate);
    return 0;
}

int pause(const std::string& dir, const std::string& file) {
    dsound::TSOUND voice(file);
    if (!voice.INITOK) return 1;
    const capture c = on_device(dir + "/pause.raw", [&voice] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        voice.PLAY();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        dsound::SCARD_PAUSE();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        dsound::SCARD_RESUME();
        wait_end();
    });
    // The pause is the longest stretch where the output stands still: its level against the 1 ms before it
    // and the 1 ms after it.
    std::size_t run = 0, best_run = 0, best_end = 0;
    // `run` counts consecutive equal samples; the longest run is taken as the pause, and
    // `best_end` is its last sample.
    for (std::size_t i = 1; i < c.samples.size(); ++i) {
        run = c.samples[i] == c.samples[i - 1] ? run + 1 : 0;
        if (run > best_run) best_run = run, best_end = i;
    }
    // `w` is 1 ms of frames, the width of the averages before and after the held value.
    const std::size_t begin = best_end - best_run, w = static_cast<std::size_t>(c.rate / 1000);
    // A held stretch within 1 ms of either end of the capture leaves no room for the averages, and
    // the check fails with 1.
    if (begin < w || best_end + w >= c.samples.size()) return 1;
    double before = 0, after = 0;
    for (std::size_t k = 1; k <= w; ++k) before += c.samples[begin - k], after += c.samples[best_end + k];
    std::printf("  held for %.1f ms at %d; the 1 ms before: %.0f on average, the 1 ms after: %.0f; a step of %.0f and %.0f\n",
                1000.0 * static_cast<double>(best_run) / c.rate, c.samples[begin], before / w, after / w,
                std::fabs(before / w - c.samples[begin]), std::fabs(after / w - c.samples[begin]));
    return 0;
}

int noise(const std::string& dir) {
    // 5 s at 11111 samples a second, 55555 samples.
    constexpr std::size_t n = 5 * 11111;
    // The length field is n + 2 over three little-endian bytes, counting the two bytes after it
    // with the samples: 55557 is 0x00D905, stored 0x05, 0xD9, 0x00.
    std::vector<uint8_t> blocks = {1, static_cast<uint8_t>((n + 2) & 0xFF), static_cast<uint8_t>(((n + 2) >> 8) & 0xFF),
                                   static_cast<uint8_t>((n + 2) >> 16), 166, 0};
    uint32_t seed = 1;
    for (std::size_t i = 0; i < n; ++i) {
        // A 32-bit linear congruential generator; unsigned arithmetic wraps it modulo 2^32, and
        // only its top 8 bits are used.
        seed = seed * 1664525u + 1013904223u;
        // Top byte 0..255 scales to 0..95, so samples lie in 80..175 around the unsigned 8-bit
        // midpoint.
        blocks.push_back(static_cast<uint8_t>(128 - 48 + (seed >> 24) * 96 / 256));
    }
    blocks.push_back(0);
    const capture c = on_device(dir + "/noise.raw", [&blocks] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        platform::voice_output(blocks.data(), blocks.size());
        while (platform::voice_state().playing) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    std::vector<double> x(c.samples.begin(), c.samples.end());
    const double band = 50;
    const std::vector<double> b = bands(x, c.nominal, band);
    // Mean power of the 50 Hz bands lying wholly inside lo..hi, in dB; max(k, 1) keeps an empty
    // range from dividing by zero.
    auto level = [&](double lo, double hi) {
        double p = 0;
        int k = 0;
        for (std::size_t i = 0; i < b.size(); ++i)
            if (static_cast<double>(i) * band >= lo && static_cast<double>(i + 1) * band <= hi) p += b[i], ++k;
        return db(p / std::max(k, 1));
    };
    // The 0.5..4 kHz level every printed figure is measured against.
    const double pass = level(500, 4000);
    std::printf("  against 0.5..4 kHz: 4.5 kHz %.1f dB, 5.0 kHz %.1f dB, 5.6..5.7 kHz %.1f dB, 5.7..6 kHz %.1f dB, "
                "6..8 kHz %.1f dB\n",
                level(4450, 4550) - pass, level(4950, 5050) - pass, level(5600, 5700) - pass, level(5700, 6000) - pass,
                level(6000, 8000) - pass);
    return 0;
}

}  // namespace

// Each mode needs its exact number of arguments, except resample, which takes one file or more.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 3 && args[0] == "resample") return resample(args[1], {args.begin() + 2, args.end()});
    if (args.size() == 3 && args[0] == "spacing") return spacing(args[1], args[2]);
    if (args.size() == 3 && args[0] == "pause") return pause(args[1], args[2]);
    if (args.size() == 2 && args[0] == "noise") return noise(args[1]);
    std::fprintf(stderr,
                 "usage: zmarlo_voice_check resample DIR FILE.voc...\n"
                 "       zmarlo_voice_check spacing DIR FILE.voc\n"
                 "       zmarlo_voice_check pause DIR FILE.voc\n"
                 "       zmarlo_voice_check noise DIR\n");
    // Status 2 marks a usage error, apart from the 1 of a check that failed.
    return 2;
}
