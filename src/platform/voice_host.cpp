// The voice on the host's audio device. Every start and stop is placed a fixed delay after the call, to the
// sample inside the device's buffer, so sounds keep the spacing of the frames that played them; the voice
// goes through a resampler to the device's rate, and a pause halts the output itself, resampler and all,
// holding its level until the voice goes on from the sample it halted at. The device's thread and the game
// meet under the device's lock.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>

#include "platform/errors.h"
#include "platform/resampler.h"
#include "platform/voice_device.h"
#include "platform/voice_internal.h"

namespace platform {

namespace {

AudioOpener opener = nullptr;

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

// What the game asked of the device, waiting for its place on the device's timeline.
struct device_command {
    enum kind_t { start, stop, pause, resume } kind;
    steady::time_point asked;
    bool placed = false;
    uint64_t frame = 0;
    std::shared_ptr<device_voice> voice;  // start
};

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

void host_fill(int16_t* out, int frames);

class host_voice final : public voice_device {
public:
    host_voice(voice_card& card, std::unique_ptr<AudioDevice> audio) : card_(card), audio_(std::move(audio)) {
        lock();
        rs_ = std::make_unique<resampler>(voice_rate_of(166), audio_->rate());
        took_device();
        unlock();
    }
    // The device's thread is gone once the device is destroyed; nothing reads the voice after that.
    ~host_voice() override;

    bool lock() override {
        held_ = audio_.get();
        held_->lock();
        since_ = steady::now();
        return true;
    }
    // The device's thread waits while the game holds the lock: how long is measured.
    void unlock() override {
        const double ms = std::chrono::duration<double, std::milli>(steady::now() - since_).count();
        card_.timing.lock_held_max_ms = std::max(card_.timing.lock_held_max_ms, ms);
        held_->unlock();
    }
    void start() override { audio_->start(); }

    void play(std::shared_ptr<device_voice> voice) override {
        const steady::time_point asked = voice->asked;
        stop(asked);
        add_command(device_command::start, asked, std::move(voice));
    }
    // Every voice playing or waiting to start lets go of the caller's memory; what each still plays before
    // the stop takes its place is kept.
    void stop(steady::time_point asked) override {
        const double keep = std::chrono::duration<double>(onset_delay_).count() +
                            2.0 * audio_->buffer_frames() / device_rate();
        if (current_) detach(*current_, keep);
        for (device_command& c : commands_)
            if (c.voice) detach(*c.voice, keep);
        add_command(device_command::stop, asked);
    }
    void pause(steady::time_point asked) override { add_command(device_command::pause, asked); }
    void resume(steady::time_point asked) override { add_command(device_command::resume, asked); }

    bool reads(const void* memory, std::size_t bytes) const override {
        if (current_ && current_->reads(memory, bytes)) return true;
        for (const device_command& c : commands_)
            if (c.voice && c.voice->reads(memory, bytes)) return true;
        return false;
    }

    void host_changed(bool came) override;
    void fill(int16_t* out, int frames);

private:
    // Set under the device's lock once it is open, so that its thread reads it safely.
    int device_rate() const { return card_.info.device_rate; }
    void took_device();
    void add_command(device_command::kind_t kind, steady::time_point asked, std::shared_ptr<device_voice> voice = {});
    uint64_t frame_of_next_input() const;
    // Input samples at the resampler's rate that make a device buffer.
    uint64_t inputs_a_buffer() const {
        return static_cast<uint64_t>(audio_->buffer_frames()) * static_cast<uint64_t>(rs_->input_rate()) /
               static_cast<uint64_t>(device_rate());
    }
    void end_voice();
    bool make_input(float& out);
    void render(int16_t* out, int frames);

    voice_card& card_;
    std::unique_ptr<AudioDevice> audio_;
    AudioDevice* held_ = nullptr;  // the device whose lock is held (a lost one while it gives way)
    steady::time_point since_;

    std::deque<device_command> commands_;
    std::shared_ptr<device_voice> current_;
    std::unique_ptr<resampler> rs_;
    std::vector<float> rs_in_, rs_out_;
    uint64_t work_seen_ = 0;      // the resampler's work already counted in the card's timing
    uint64_t frames_done_ = 0;    // device frames handed over
    uint64_t input_anchor_ = 0;   // input samples made at the last rate change...
    uint64_t frame_anchor_ = 0;   // ...and the device frame they reach
    uint64_t inputs_made_ = 0;
    int next_rate_ = 0;           // a voice at another rate waits for the resampler to take this one's
    float level_ = 0;             // the last sample out of the resampler: a pause holds it
    bool halted_ = false;         // a pause has come to its place in the output
    device_timeline timeline_;
    steady::duration onset_delay_{};
    uint64_t opened_at_ = 0;      // frames_done when the device opened
    int short_lives_ = 0;         // devices in a row that went away within a second of opening
    bool said_silent_ = false;    // the line that no device took over was written
    steady::time_point last_callback_;
    bool had_callback_ = false;
};

// The open device that the host's thread fills from.
host_voice* live = nullptr;

void host_fill(int16_t* out, int frames) {
    if (live) live->fill(out, frames);
    else std::fill(out, out + frames, int16_t{0});
}

host_voice::~host_voice() {
    audio_.reset();
    if (live == this) live = nullptr;
}

std::unique_ptr<AudioDevice> open_audio() { return opener ? opener(host_fill) : open_sdl_audio(host_fill); }

// Fills in what a newly opened device is (under its lock, before it starts).
void host_voice::took_device() {
    card_.info.device_rate = audio_->rate();
    card_.info.device_buffer = audio_->buffer_frames();
    // Every start and stop waits a buffer and the resampler's look-ahead, so it can go to its sample.
    const double delay_s = static_cast<double>(card_.info.device_buffer) / card_.info.device_rate +
                           static_cast<double>(rs_->delay()) / rs_->input_rate() + 0.0003;
    onset_delay_ = std::chrono::duration_cast<steady::duration>(std::chrono::duration<double>(delay_s));
    timeline_.reset();
    had_callback_ = false;
    opened_at_ = frames_done_;
}

void host_voice::add_command(device_command::kind_t kind, steady::time_point asked, std::shared_ptr<device_voice> voice) {
    // A device that has not called for a long while leaves old orders behind: the newest ones count.
    constexpr std::size_t most_commands = 1024;
    if (commands_.size() > most_commands)
        commands_.erase(commands_.begin(), commands_.begin() + most_commands / 2);
    commands_.push_back({kind, asked, false, 0, std::move(voice)});
    // A rest is no late call: the device's clock starts again at its next call.
    if (audio_->wake()) {
        timeline_.reset();
        had_callback_ = false;
    }
}

void host_voice::host_changed(bool came) {
    if (!audio_->lost()) return;
    // A device that goes at once again and again (a broken one, a full disk) is not taken up again until
    // another one comes.
    if (frames_done_ - opened_at_ < static_cast<uint64_t>(device_rate())) ++short_lives_;
    else short_lives_ = 0;
    if (short_lives_ > 2 && !came) return;
    std::unique_ptr<AudioDevice> next = open_audio();
    if (!next) {
        if (!said_silent_) warn("the sound device went away and no other opens; the sound waits for one");
        said_silent_ = true;
        return;
    }
    lock();  // the lost one's: its thread may still be inside a call
    std::swap(next, audio_);
    if (audio_->rate() != card_.info.device_rate) {
        // What the resampler holds is lost with the old rate; the voice goes on from the next sample.
        rs_ = std::make_unique<resampler>(rs_->input_rate(), audio_->rate());
        work_seen_ = 0;
        rs_in_.clear();
        frame_anchor_ = frames_done_;
        input_anchor_ = inputs_made_;
    }
    took_device();
    ++card_.info.reopened;
    unlock();
    next.reset();  // the lost device closes
    audio_->start();
    said_silent_ = false;
    warn("the sound device went away; the sound goes on on the default device");
}

// ----- on the device's thread -----------------------------------------------------------------------------

// The device frame the next input sample reaches.
uint64_t host_voice::frame_of_next_input() const {
    const uint64_t n = inputs_made_ - input_anchor_;
    return frame_anchor_ + n * static_cast<uint64_t>(device_rate()) / static_cast<uint64_t>(rs_->input_rate());
}

void host_voice::end_voice() {
    current_.reset();
    card_.ended(clock_us());
}

// The next sample into the resampler; false when the voice is at another rate than the resampler's and
// must wait until the resampler has taken what it holds.
bool host_voice::make_input(float& out) {
    const uint64_t frame = frame_of_next_input();
    // Starts and stops take their place here; a pause or a resume waits for the output to reach it (render).
    while (!commands_.empty() && commands_.front().placed && commands_.front().frame <= frame &&
           (commands_.front().kind == device_command::start || commands_.front().kind == device_command::stop)) {
        current_ = std::move(commands_.front().voice);
        commands_.pop_front();
    }
    device_voice* v = current_.get();
    while (v && v->at >= v->chunk.size()) {
        std::vector<int16_t> next;
        int rate = 0;
        if (!v->reader) {  // a stopped voice has played out what it kept
            current_.reset();
            v = nullptr;
        } else if (!v->reader->next(next, rate)) {
            end_voice();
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
    // A voice's first rate is taken at once. Within a voice the rate changes at most once a device buffer:
    // each change builds the filter anew, so a rate that changes faster plays at the rate in use.
    if (v->rate != rs_->input_rate() && (!v->started || inputs_made_ - input_anchor_ >= inputs_a_buffer())) {
        next_rate_ = v->rate;
        return false;
    }
    if (!v->started) {
        v->started = true;
        const double ms = std::chrono::duration<double, std::milli>(timeline_.time_of(frame) - v->asked).count();
        voice_timing& t = card_.timing;
        ++t.voices;
        card_.latency_sum_ms += ms;
        t.latency_max_ms = std::max(t.latency_max_ms, ms);
        t.latency_mean_ms = card_.latency_sum_ms / static_cast<double>(t.voices);
    }
    out = static_cast<float>(v->chunk[v->at++]) * (1.0f / 32768);
    ++card_.info.position;
    return true;
}

void host_voice::render(int16_t* out, int frames) {
    if (rs_out_.size() < static_cast<std::size_t>(frames)) rs_out_.resize(static_cast<std::size_t>(frames));
    std::vector<float>& in = rs_in_;
    std::size_t made = 0;
    const auto total = static_cast<std::size_t>(frames);
    for (int rounds = 0; made < total && rounds < 64; ++rounds) {
        // A pause halts the output where it reaches it: the resampler stands with what it holds, the level
        // stays, and a resume goes on from there. A start or a stop ends a halt (the card stops for good).
        const uint64_t at = frames_done_ + made;
        std::size_t end = total;
        while (!commands_.empty() && commands_.front().placed && commands_.front().frame <= at) {
            const device_command& c = commands_.front();
            if (c.kind == device_command::start || c.kind == device_command::stop) {
                halted_ = false;  // taken by the input (make_input)
                break;
            }
            halted_ = c.kind == device_command::pause && current_ != nullptr;
            commands_.pop_front();
        }
        // This stretch ends where the next pause or resume comes, or anything at all while halted.
        for (const device_command& c : commands_) {
            if (!c.placed) break;
            if (c.frame > at && (halted_ || c.kind == device_command::pause || c.kind == device_command::resume)) {
                end = static_cast<std::size_t>(std::min<uint64_t>(total, c.frame - frames_done_));
                break;
            }
        }
        if (halted_) {
            std::fill(rs_out_.begin() + static_cast<std::ptrdiff_t>(made), rs_out_.begin() + static_cast<std::ptrdiff_t>(end), level_);
            made = end;
            continue;
        }
        // Only what the rest needs, so that what is made ahead of the device stays short.
        const std::size_t want = ((end - made) * static_cast<std::size_t>(rs_->input_rate()) +
                                  static_cast<std::size_t>(device_rate()) - 1) / static_cast<std::size_t>(device_rate());
        float x = 0;
        while (in.size() < want && next_rate_ == 0 && make_input(x)) {
            in.push_back(x);
            ++inputs_made_;
        }
        if (in.empty() && next_rate_ != 0) {  // the last of the old rate is in: change over
            frame_anchor_ = frame_of_next_input();
            input_anchor_ = inputs_made_;
            rs_->set_input_rate(next_rate_);
            ++card_.timing.rate_changes;
            next_rate_ = 0;
            continue;
        }
        const resampler::result r = rs_->process(in, std::span<float>(rs_out_.data() + made, end - made));
        in.erase(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(r.used));
        made += r.made;
        if (r.made > 0) level_ = rs_out_[made - 1];
    }
    card_.timing.resampler_work += rs_->work() - work_seen_;
    work_seen_ = rs_->work();
    std::fill(rs_out_.begin() + static_cast<std::ptrdiff_t>(made), rs_out_.begin() + frames, 0.0f);
    for (std::size_t i = 0; i < total; ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(rs_out_[i] * 32768.0f, -32768.0f, 32767.0f)));
}

void host_voice::fill(int16_t* out, int frames) {
    const steady::time_point start = voice_now();
    voice_timing& t = card_.timing;
    if (had_callback_) {
        const double gap = std::chrono::duration<double, std::milli>(start - last_callback_).count();
        t.callback_gap_max_ms = std::max(t.callback_gap_max_ms, gap);
        const double buffer_ms = 1000.0 * frames / device_rate();
        if (gap > 1.5 * buffer_ms) ++t.late_callbacks;
    }
    had_callback_ = true;
    last_callback_ = start;
    ++t.callbacks;
    timeline_.heard_call(start, frames_done_, device_rate());
    for (device_command& c : commands_) {
        if (c.placed) continue;
        c.placed = true;
        c.frame = timeline_.frame_at(c.asked + onset_delay_, frames_done_);
    }
    render(out, frames);
    frames_done_ += static_cast<uint64_t>(frames);
    t.callback_work_max_ms = std::max(t.callback_work_max_ms, std::chrono::duration<double, std::milli>(voice_now() - start).count());
}

}  // namespace

std::unique_ptr<voice_device> open_host_voice(voice_card& card) {
    std::unique_ptr<AudioDevice> audio = open_audio();
    if (!audio) return nullptr;
    auto device = std::make_unique<host_voice>(card, std::move(audio));
    live = device.get();
    return device;
}

void set_audio_opener(AudioOpener o) { opener = o; }

}  // namespace platform
