// The voice driver stand-in: the card driver's operations over an audio device. One voice at a time, read
// block by block from the caller's memory as it plays. The device's thread and the game meet under the
// device lock; the status word is atomic.
//
// The silent device (headless) plays on the virtual clock: a voice starts at once and ends when the clock
// has passed its length. The real device places every start and stop a fixed delay after the call, to the
// sample inside its buffer, so sounds keep the spacing of the frames that played them; the voice goes
// through a resampler to the device's rate, and a pause halts the output itself, resampler and all, holding
// its level until the voice goes on from the sample it halted at.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <optional>

#include "platform/audio_device.h"
#include "platform/voice_internal.h"
#include "platform/platform.h"
#include "platform/resampler.h"
#include "platform/voice_blocks.h"

namespace platform {

namespace {

constexpr int silent_rate = 22050;  // the headless device
constexpr int silent_buffer = 1024;
constexpr int16_t no_card = 1;      // the driver's answer when it finds no card

using steady = std::chrono::steady_clock;

AudioOpener opener = nullptr;
SteadyNow now_fn = nullptr;
steady::time_point steady_now() { return now_fn ? now_fn() : steady::now(); }

// Where the device is on the steady clock: the time of a frame, from the times of its calls. A call can come
// late but never early, so the timeline follows the earliest calls and creeps towards late ones only
// slowly; its rate is the device's own, for a device whose clock runs apart from ours (the disk driver
// sleeps whole milliseconds).
class device_timeline {
public:
    void reset() { anchored_ = false; }
    void heard_call(steady::time_point t, uint64_t frame, int nominal_rate) {
        if (anchored_) {
            const double e = seconds(t - time_of(frame));
            if (std::fabs(e) < 0.05) {
                at_ = e < 0 ? t : time_of(frame) + to_duration(e / 64);
                frame_ = frame;
                const double span = seconds(t - first_at_);
                if (span > 0.5)
                    rate_ = std::clamp(static_cast<double>(frame - first_frame_) / span, 0.9 * nominal_rate, 1.1 * nominal_rate);
                return;
            }
        }
        // The first call, or the device stalled: start again from here.
        anchored_ = true;
        at_ = first_at_ = t;
        frame_ = first_frame_ = frame;
        rate_ = nominal_rate;
    }
    steady::time_point time_of(uint64_t frame) const {
        return at_ + to_duration((static_cast<double>(frame) - static_cast<double>(frame_)) / rate_);
    }
    // The frame at time t (not before `earliest`).
    uint64_t frame_at(steady::time_point t, uint64_t earliest) const {
        const double f = static_cast<double>(frame_) + seconds(t - at_) * rate_;
        return f <= static_cast<double>(earliest) ? earliest : static_cast<uint64_t>(std::llround(f));
    }

private:
    static double seconds(steady::duration d) { return std::chrono::duration<double>(d).count(); }
    static steady::duration to_duration(double s) {
        return std::chrono::duration_cast<steady::duration>(std::chrono::duration<double>(s));
    }
    bool anchored_ = false;
    steady::time_point at_, first_at_;
    uint64_t frame_ = 0, first_frame_ = 0;
    double rate_ = 44100;
};

// A voice on the real device: read from the caller's memory while `reader` is set, or, once stopped, from
// the few samples it still plays, copied out so that the caller's memory is free at once.
struct device_voice {
    const uint8_t* blocks = nullptr;
    std::size_t bytes = 0;
    std::optional<voice_reader> reader;
    std::vector<int16_t> chunk;
    std::size_t at = 0;
    int rate = 0;
    bool started = false;  // its first sample went out
    steady::time_point asked;
};

// What the game asked of the real device, waiting for its place on the device's timeline.
struct device_command {
    enum kind_t { start, stop, pause, resume } kind;
    steady::time_point asked;
    bool placed = false;
    uint64_t frame = 0;
    std::shared_ptr<device_voice> voice;  // start
};

struct driver_state {
    VoiceDevice choice = VoiceDevice::automatic;
    std::unique_ptr<AudioDevice> device;  // null with the silent device or none
    bool silent_open = false;
    uint64_t silent_frames = 0;  // samples the silent device has played since it opened

    voice_info info;
    std::atomic<uint16_t>* status = nullptr;

    // The voice.
    const uint8_t* blocks = nullptr;
    std::size_t bytes = 0;
    std::optional<voice_reader> reader;
    std::vector<int16_t> chunk;
    int chunk_rate = 0;
    uint64_t pos = 0;   // in the chunk, 32.32 fixed point
    uint64_t step = 0;  // chunk samples per device sample, 32.32

    // The real device.
    std::deque<device_command> commands;
    std::shared_ptr<device_voice> current;
    std::unique_ptr<resampler> rs;
    std::vector<float> rs_in, rs_out;
    uint64_t frames_done = 0;    // device frames handed over
    uint64_t input_anchor = 0;   // input samples made at the last rate change...
    uint64_t frame_anchor = 0;   // ...and the device frame they reach
    uint64_t inputs_made = 0;
    int next_rate = 0;           // a voice at another rate waits for the resampler to take this one's
    float level = 0;             // the last sample out of the resampler: a pause holds it
    bool halted = false;         // a pause has come to its place in the output
    device_timeline timeline;
    steady::duration onset_delay{};
    uint64_t opened_at = 0;      // frames_done when the device opened
    int short_lives = 0;         // devices in a row that went away within a second of opening
    bool said_silent = false;    // the line that no device took over was written

    std::vector<voice_event> events;
    voice_timing timing;
    double latency_sum_ms = 0;
    steady::time_point last_callback;
    bool had_callback = false;
};

// Never destroyed: the device's thread and the samples' static destructors may still reach the driver while
// a process that a library ended with exit() takes its statics down.
driver_state& drv = *new driver_state;
std::vector<int16_t>& scratch = *new std::vector<int16_t>(silent_buffer);

bool is_open() { return drv.device || drv.silent_open; }
// Set under the device lock once it is open, so that its thread reads it safely.
int device_rate() { return drv.info.device_rate > 0 ? drv.info.device_rate : silent_rate; }

// Held around every change the game makes while a real device may be reading.
// The device's thread waits while the game holds it: how long is measured.
struct device_lock {
    AudioDevice* d;
    steady::time_point since;
    device_lock() : d(drv.device.get()) {
        if (!d) return;
        d->lock();
        since = steady::now();
    }
    ~device_lock() {
        if (!d) return;
        const double ms = std::chrono::duration<double, std::milli>(steady::now() - since).count();
        drv.timing.lock_held_max_ms = std::max(drv.timing.lock_held_max_ms, ms);
        d->unlock();
    }
    device_lock(const device_lock&) = delete;
    device_lock& operator=(const device_lock&) = delete;
};


constexpr std::size_t events_kept = 1u << 16;

void log_event(voice_event::kind_t kind, uint64_t at_us, uint64_t fingerprint = 0) {
    // A long game keeps the newest half when the log is full.
    if (drv.events.size() >= events_kept)
        drv.events.erase(drv.events.begin(), drv.events.begin() + events_kept / 2);
    drv.events.push_back({kind, at_us, fingerprint});
}

void write_status(uint16_t value) {
    if (drv.status) drv.status->store(value, std::memory_order_release);
}

// Ends the voice where it stands: nothing of its memory is read after this.
void drop_voice() {
    drv.info.playing = false;
    drv.info.paused = false;
    drv.blocks = nullptr;
    drv.bytes = 0;
    drv.reader.reset();
    drv.chunk.clear();
}

// The silent device, on the game's thread. `first` is its count of samples at out[0], for the event times.
void fill_from(int16_t* out, int frames, uint64_t first) {
    int k = 0;
    while (k < frames && drv.info.playing && !drv.info.paused) {
        if ((drv.pos >> 32) >= drv.chunk.size()) {
            const uint64_t left = drv.chunk.size();
            std::vector<int16_t> next;
            int rate = 0;
            if (!drv.reader->next(next, rate)) {
                drop_voice();
                write_status(0);
                log_event(voice_event::ended, (first + k) * 1000000 / silent_rate);
                break;
            }
            // Carry the phase over when the rate stays; start afresh on a new rate.
            drv.pos = rate == drv.chunk_rate ? drv.pos - (left << 32) : 0;
            drv.chunk = std::move(next);
            drv.chunk_rate = rate;
            drv.step = (static_cast<uint64_t>(rate) << 32) / static_cast<uint64_t>(device_rate());
            continue;
        }
        const std::size_t i = drv.pos >> 32;
        const int64_t a = drv.chunk[i];
        const int64_t b = i + 1 < drv.chunk.size() ? drv.chunk[i + 1] : a;
        const auto frac = static_cast<int64_t>(drv.pos & 0xFFFFFFFFu);
        out[k++] = static_cast<int16_t>(a + (((b - a) * frac) >> 32));
        drv.pos += drv.step;
        ++drv.info.position;
    }
    std::fill(out + k, out + frames, int16_t{0});
}

// ----- the real device ------------------------------------------------------------------------------------

// The device frame the next input sample reaches.
uint64_t frame_of_next_input() {
    const uint64_t n = drv.inputs_made - drv.input_anchor;
    return drv.frame_anchor + n * static_cast<uint64_t>(device_rate()) / static_cast<uint64_t>(drv.rs->input_rate());
}

// Copies what the voice still plays within `seconds` out of the caller's memory, and lets go of that memory.
void detach(device_voice& v, double seconds) {
    if (!v.reader) return;
    std::vector<int16_t> kept(v.chunk.begin() + static_cast<std::ptrdiff_t>(std::min(v.at, v.chunk.size())), v.chunk.end());
    std::vector<int16_t> more;
    int rate = 0;
    auto most = [&v, seconds] { return static_cast<std::size_t>(seconds * v.rate) + 1; };
    while ((v.rate == 0 || kept.size() < most()) && v.reader->next(more, rate)) {
        if (v.rate == 0) v.rate = rate;
        if (rate != v.rate) break;
        kept.insert(kept.end(), more.begin(), more.end());
    }
    if (v.rate > 0 && kept.size() > most()) kept.resize(most());
    v.chunk = std::move(kept);
    v.at = 0;
    v.reader.reset();
    v.blocks = nullptr;
    v.bytes = 0;
}

void add_command(device_command::kind_t kind, steady::time_point asked, std::shared_ptr<device_voice> voice = {}) {
    // A device that has not called for a long while leaves old orders behind: the newest ones count.
    constexpr std::size_t most_commands = 1024;
    if (drv.commands.size() > most_commands)
        drv.commands.erase(drv.commands.begin(), drv.commands.begin() + most_commands / 2);
    drv.commands.push_back({kind, asked, false, 0, std::move(voice)});
    // A rest is no late call: the device's clock starts again at its next call.
    if (drv.device && drv.device->wake()) {
        drv.timeline.reset();
        drv.had_callback = false;
    }
}

// Every voice playing or waiting to start lets go of the caller's memory; what each still plays before the
// stop takes its place is kept.
void stop_device_voices(steady::time_point asked) {
    const double keep = std::chrono::duration<double>(drv.onset_delay).count() +
                        2.0 * drv.device->buffer_frames() / device_rate();
    if (drv.current) detach(*drv.current, keep);
    for (device_command& c : drv.commands)
        if (c.voice) detach(*c.voice, keep);
    add_command(device_command::stop, asked);
}

void end_device_voice() {
    drv.current.reset();
    drv.info.playing = drv.info.paused = false;
    write_status(0);
    log_event(voice_event::ended, clock_us());
}

// The next sample into the resampler; false when the voice is at another rate than the resampler's and
// must wait until the resampler has taken what it holds.
bool make_input(float& out) {
    const uint64_t frame = frame_of_next_input();
    // Starts and stops take their place here; a pause or a resume waits for the output to reach it (render).
    while (!drv.commands.empty() && drv.commands.front().placed && drv.commands.front().frame <= frame &&
           (drv.commands.front().kind == device_command::start || drv.commands.front().kind == device_command::stop)) {
        drv.current = std::move(drv.commands.front().voice);
        drv.commands.pop_front();
    }
    device_voice* v = drv.current.get();
    while (v && v->at >= v->chunk.size()) {
        std::vector<int16_t> next;
        int rate = 0;
        if (!v->reader) {  // a stopped voice has played out what it kept
            drv.current.reset();
            v = nullptr;
        } else if (!v->reader->next(next, rate)) {
            end_device_voice();
            v = nullptr;
        } else {
            v->chunk = std::move(next);
            v->at = 0;
            v->rate = rate;
        }
    }
    if (!v) {
        out = 0;
        return true;
    }
    if (v->rate != drv.rs->input_rate()) {
        drv.next_rate = v->rate;
        return false;
    }
    if (!v->started) {
        v->started = true;
        const double ms = std::chrono::duration<double, std::milli>(drv.timeline.time_of(frame) - v->asked).count();
        ++drv.timing.voices;
        drv.latency_sum_ms += ms;
        drv.timing.latency_max_ms = std::max(drv.timing.latency_max_ms, ms);
        drv.timing.latency_mean_ms = drv.latency_sum_ms / static_cast<double>(drv.timing.voices);
    }
    out = static_cast<float>(v->chunk[v->at++]) * (1.0f / 32768);
    ++drv.info.position;
    return true;
}

void render(int16_t* out, int frames) {
    if (drv.rs_out.size() < static_cast<std::size_t>(frames)) drv.rs_out.resize(static_cast<std::size_t>(frames));
    std::vector<float>& in = drv.rs_in;
    std::size_t made = 0;
    const auto total = static_cast<std::size_t>(frames);
    for (int rounds = 0; made < total && rounds < 64; ++rounds) {
        // A pause halts the output where it reaches it: the resampler stands with what it holds, the level
        // stays, and a resume goes on from there. A start or a stop ends a halt (the card stops for good).
        const uint64_t at = drv.frames_done + made;
        std::size_t end = total;
        while (!drv.commands.empty() && drv.commands.front().placed && drv.commands.front().frame <= at) {
            const device_command& c = drv.commands.front();
            if (c.kind == device_command::start || c.kind == device_command::stop) {
                drv.halted = false;  // taken by the input (make_input)
                break;
            }
            drv.halted = c.kind == device_command::pause && drv.current != nullptr;
            drv.commands.pop_front();
        }
        // This stretch ends where the next pause or resume comes, or anything at all while halted.
        for (const device_command& c : drv.commands) {
            if (!c.placed) break;
            if (c.frame > at && (drv.halted || c.kind == device_command::pause || c.kind == device_command::resume)) {
                end = static_cast<std::size_t>(std::min<uint64_t>(total, c.frame - drv.frames_done));
                break;
            }
        }
        if (drv.halted) {
            std::fill(drv.rs_out.begin() + static_cast<std::ptrdiff_t>(made), drv.rs_out.begin() + static_cast<std::ptrdiff_t>(end), drv.level);
            made = end;
            continue;
        }
        // Only what the rest needs, so that what is made ahead of the device stays short.
        const std::size_t want = ((end - made) * static_cast<std::size_t>(drv.rs->input_rate()) +
                                  static_cast<std::size_t>(device_rate()) - 1) / static_cast<std::size_t>(device_rate());
        float x = 0;
        while (in.size() < want && drv.next_rate == 0 && make_input(x)) {
            in.push_back(x);
            ++drv.inputs_made;
        }
        if (in.empty() && drv.next_rate != 0) {  // the last of the old rate is in: change over
            drv.frame_anchor = frame_of_next_input();
            drv.input_anchor = drv.inputs_made;
            drv.rs->set_input_rate(drv.next_rate);
            drv.next_rate = 0;
            continue;
        }
        const resampler::result r = drv.rs->process(in, std::span<float>(drv.rs_out.data() + made, end - made));
        in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(r.used));
        made += r.made;
        if (r.made > 0) drv.level = drv.rs_out[made - 1];
    }
    std::fill(drv.rs_out.begin() + static_cast<std::ptrdiff_t>(made), drv.rs_out.begin() + frames, 0.0f);
    for (std::size_t i = 0; i < total; ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(drv.rs_out[i] * 32768.0f, -32768.0f, 32767.0f)));
}

void device_fill(int16_t* out, int frames) {
    if (!drv.rs) {  // opened, not yet set up
        std::fill(out, out + frames, int16_t{0});
        return;
    }
    const steady::time_point start = steady_now();
    if (drv.had_callback) {
        const double gap = std::chrono::duration<double, std::milli>(start - drv.last_callback).count();
        drv.timing.callback_gap_max_ms = std::max(drv.timing.callback_gap_max_ms, gap);
        const double buffer_ms = 1000.0 * frames / device_rate();
        if (gap > 1.5 * buffer_ms) ++drv.timing.late_callbacks;
    }
    drv.had_callback = true;
    drv.last_callback = start;
    ++drv.timing.callbacks;
    drv.timeline.heard_call(start, drv.frames_done, device_rate());
    for (device_command& c : drv.commands) {
        if (c.placed) continue;
        c.placed = true;
        c.frame = drv.timeline.frame_at(c.asked + drv.onset_delay, drv.frames_done);
    }
    render(out, frames);
    drv.frames_done += static_cast<uint64_t>(frames);
    drv.timing.callback_work_max_ms =
        std::max(drv.timing.callback_work_max_ms, std::chrono::duration<double, std::milli>(steady_now() - start).count());
}

// Fills in what a newly opened device is (under its lock, before it starts).
void took_device() {
    drv.info.device_rate = drv.device->rate();
    drv.info.device_buffer = drv.device->buffer_frames();
    // Every start and stop waits a buffer and the resampler's look-ahead, so it can go to its sample.
    const double delay_s = static_cast<double>(drv.info.device_buffer) / drv.info.device_rate +
                           static_cast<double>(drv.rs->delay()) / drv.rs->input_rate() + 0.0003;
    drv.onset_delay = std::chrono::duration_cast<steady::duration>(std::chrono::duration<double>(delay_s));
    drv.timeline.reset();
    drv.had_callback = false;
    drv.opened_at = drv.frames_done;
}

void close_device() {
    // The device's thread is gone once the device is destroyed; nothing reads the voice after that.
    drv.device.reset();
    drv.commands.clear();
    drv.current.reset();
    drv.rs.reset();
    drv.halted = false;
    drv.level = 0;
    drv.silent_open = false;
    drop_voice();
    drv.info.open = false;
    drv.info.device_rate = drv.info.device_buffer = 0;
}

}  // namespace

void set_voice_device(VoiceDevice device) { drv.choice = device; }

void voice_load_driver() {
    close_device();
    const VoiceDevice choice = drv.choice;
    drv = driver_state{};
    drv.choice = choice;
}

void voice_port(uint16_t port) {
    drv.info.port_given = true;
    drv.info.port = port;
}

void voice_line(uint16_t line) {
    drv.info.line_given = true;
    drv.info.line = line;
}

int16_t voice_init() {
    if (is_open()) return 0;
    switch (drv.choice) {
        case VoiceDevice::none:
            return no_card;
        case VoiceDevice::automatic:
            if (is_headless()) {
                drv.silent_open = true;
                drv.silent_frames = clock_us() * silent_rate / 1000000;
                break;
            }
            [[fallthrough]];
        case VoiceDevice::host:
            drv.device = opener ? opener(device_fill) : open_sdl_audio(device_fill);
            if (!drv.device) return no_card;
            break;
    }
    {
        device_lock hold;
        drv.info.open = true;
        if (drv.device) {
            drv.rs = std::make_unique<resampler>(voice_rate_of(166), drv.device->rate());
            took_device();
        } else {
            drv.info.device_rate = silent_rate;
            drv.info.device_buffer = silent_buffer;
        }
    }
    if (drv.device) drv.device->start();
    return 0;
}

void voice_device_changed(bool came) {
    if (!drv.device || !drv.device->lost()) return;
    // A device that goes at once again and again (a broken one, a full disk) is not taken up again until
    // another one comes.
    if (drv.frames_done - drv.opened_at < static_cast<uint64_t>(device_rate())) ++drv.short_lives;
    else drv.short_lives = 0;
    if (drv.short_lives > 2 && !came) return;
    std::unique_ptr<AudioDevice> next = opener ? opener(device_fill) : open_sdl_audio(device_fill);
    if (!next) {
        if (!drv.said_silent) warn("the sound device went away and no other opens; the sound waits for one");
        drv.said_silent = true;
        return;
    }
    {
        device_lock hold;  // the lost one's: its thread may still be inside a call
        std::swap(next, drv.device);
        if (drv.device->rate() != drv.info.device_rate) {
            // What the resampler holds is lost with the old rate; the voice goes on from the next sample.
            drv.rs = std::make_unique<resampler>(drv.rs->input_rate(), drv.device->rate());
            drv.rs_in.clear();
            drv.frame_anchor = drv.frames_done;
            drv.input_anchor = drv.inputs_made;
        }
        took_device();
        ++drv.info.reopened;
    }
    next.reset();  // the lost device closes
    drv.device->start();
    drv.said_silent = false;
    warn("the sound device went away; the sound goes on on the default device");
}


void voice_speaker(uint16_t mode) { drv.info.speaker = mode != 0; }

void voice_status_word(std::atomic<uint16_t>* word) {
    device_lock hold;
    drv.status = word;
}

void voice_output(const uint8_t* blocks, std::size_t bytes) {
    if (!is_open()) return;
    const uint64_t fingerprint = voice_fingerprint(blocks, bytes);
    const steady::time_point asked = steady_now();
    std::shared_ptr<device_voice> v;
    if (drv.device) {  // made before the lock: the device's thread waits only for the hand-over
        v = std::make_shared<device_voice>();
        v->blocks = blocks;
        v->bytes = blocks ? bytes : 0;
        v->reader.emplace(std::span<const uint8_t>(v->blocks, v->bytes), 0);
        v->asked = asked;
    }
    device_lock hold;
    if (drv.device) {
        stop_device_voices(asked);
        add_command(device_command::start, asked, std::move(v));
        drv.info.playing = true;
        drv.info.paused = false;
        drv.info.position = 0;
        write_status(0xFFFF);
        log_event(voice_event::started, clock_us(), fingerprint);
        return;
    }
    drop_voice();
    drv.blocks = blocks;
    drv.bytes = blocks ? bytes : 0;
    drv.reader.emplace(std::span<const uint8_t>(drv.blocks, drv.bytes), 0);
    drv.chunk_rate = 0;
    drv.pos = drv.step = 0;
    drv.info.playing = true;
    drv.info.position = 0;
    write_status(0xFFFF);
    log_event(voice_event::started, clock_us(), fingerprint);
}

void voice_stop() {
    if (!is_open()) return;
    const steady::time_point asked = steady_now();
    device_lock hold;
    if (drv.info.playing) log_event(voice_event::stopped, clock_us());
    if (drv.device) {
        stop_device_voices(asked);
        drv.info.playing = drv.info.paused = false;
    }
    drop_voice();
    write_status(0);
}

void voice_uninstall() {
    voice_stop();
    close_device();
}

int16_t voice_pause() {
    if (!is_open()) return 1;
    const steady::time_point asked = steady_now();
    device_lock hold;
    if (!drv.info.playing || drv.info.paused) return 1;
    drv.info.paused = true;
    if (drv.device) add_command(device_command::pause, asked);
    log_event(voice_event::paused, clock_us());
    return 0;
}

int16_t voice_resume() {
    if (!is_open()) return 1;
    const steady::time_point asked = steady_now();
    device_lock hold;
    if (!drv.info.playing || !drv.info.paused) return 1;
    drv.info.paused = false;
    if (drv.device) add_command(device_command::resume, asked);
    log_event(voice_event::resumed, clock_us());
    return 0;
}

namespace {
bool overlaps(const void* memory, std::size_t bytes, const uint8_t* blocks, std::size_t used) {
    if (!blocks || !memory) return false;
    // Compared as addresses: the two ranges need not lie in one object.
    const auto b = reinterpret_cast<uintptr_t>(memory), e = b + bytes;
    const auto vb = reinterpret_cast<uintptr_t>(blocks), ve = vb + std::max<std::size_t>(used, 1);
    return b < ve && vb < e;
}
}  // namespace

bool voice_reads(const void* memory, std::size_t bytes) {
    device_lock hold;
    if (drv.device) {
        if (drv.current && drv.current->reader && overlaps(memory, bytes, drv.current->blocks, drv.current->bytes))
            return true;
        for (const device_command& c : drv.commands)
            if (c.voice && c.voice->reader && overlaps(memory, bytes, c.voice->blocks, c.voice->bytes)) return true;
        return false;
    }
    return drv.info.playing && overlaps(memory, bytes, drv.blocks, drv.bytes);
}

voice_info voice_state() {
    device_lock hold;
    return drv.info;
}

std::vector<voice_event> voice_events() {
    device_lock hold;
    return drv.events;
}

uint64_t voice_fingerprint(const uint8_t* blocks, std::size_t bytes) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (std::size_t i = 0; i < bytes; ++i) h = (h ^ blocks[i]) * 1099511628211ull;
    return h ^ bytes;
}

voice_timing voice_timing_stats() {
    device_lock hold;
    return drv.timing;
}

void voice_clock_advanced(uint64_t now) {
    if (!drv.silent_open) return;
    const uint64_t due = now * silent_rate / 1000000;
    if (due < drv.silent_frames) drv.silent_frames = due;  // the clock was started again
    while (drv.silent_frames < due) {
        const int n = static_cast<int>(std::min<uint64_t>(due - drv.silent_frames, silent_buffer));
        if (!drv.info.playing || drv.info.paused) {
            drv.silent_frames = due;  // nothing to play: the device only keeps time
            break;
        }
        fill_from(scratch.data(), n, drv.silent_frames);
        drv.silent_frames += static_cast<uint64_t>(n);
    }
}

void voice_shutdown() { close_device(); }

void set_audio_opener(AudioOpener o) { opener = o; }
void set_voice_clock(SteadyNow n) { now_fn = n; }

}  // namespace platform
