// Voice output: the sound card's voice driver over the host's audio device.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// Voice output: the card's voice driver, one voice at a time. The voice plays from the caller's memory,
// decoded block by block as it plays and resampled to the device; the caller keeps that memory alive and
// unchanged until the voice has ended or been stopped (voice_reads tells). The SDL backend plays on the
// host's audio device; the headless one on a silent device that plays on the virtual clock.
enum class VoiceDevice { automatic, host, none };  // host: the host's device even when headless
void set_voice_device(VoiceDevice device);          // none: voice_init finds no card (--nosound)
void voice_load_driver();                // a fresh driver: nothing given to it, no device open
void voice_port(uint16_t port);          // 1: the card's base port
void voice_line(uint16_t line);          // 2: the card's interrupt line
int16_t voice_init();                    // 3: 0 when a device opened, otherwise no usable card
void voice_speaker(uint16_t mode);       // 4
void voice_status_word(std::atomic<uint16_t>* word);  // 5: FFFFh while a voice plays, 0 when it ends
void voice_output(const uint8_t* blocks, std::size_t bytes);  // 6: the data blocks after the file header
void voice_stop();                       // 8
void voice_uninstall();                  // 9: stops, then closes the device
int16_t voice_pause();                   // 10: 0 when a voice was halted
int16_t voice_resume();                  // 11: 0 when a halted voice goes on
bool voice_reads(const void* memory, std::size_t bytes);  // a voice (playing or halted) uses this memory

// What the driver was given and did: for tests, and for measuring the real device.
struct voice_info {
    bool port_given = false, line_given = false;
    uint16_t port = 0, line = 0;
    bool speaker = false;
    bool open = false;         // a device is open
    int device_rate = 0;       // samples per second at the device
    int device_buffer = 0;     // samples per device buffer
    bool playing = false, paused = false;
    uint64_t position = 0;     // samples of the current voice handed to the device
    int reopened = 0;          // times a device that went away gave way to the default one
};
voice_info voice_state();
struct voice_event {
    enum kind_t { started, stopped, ended, paused, resumed } kind;
    uint64_t at_us;            // on the platform's clock (virtual when headless)
    uint64_t fingerprint;      // of the blocks started (started only)
};
std::vector<voice_event> voice_events();  // since the driver was loaded
uint64_t voice_fingerprint(const uint8_t* blocks, std::size_t bytes);
// Real-device timing: from voice_output to the first of its samples handed to the device, and the
// device's calls for more.
struct voice_timing {
    uint64_t voices = 0;
    double latency_mean_ms = 0, latency_max_ms = 0;
    uint64_t callbacks = 0;
    double callback_gap_max_ms = 0;   // longest time between two calls for more
    double callback_work_max_ms = 0;  // longest time spent filling one buffer
    uint64_t late_callbacks = 0;      // calls that came later than a buffer's length after the previous
    double lock_held_max_ms = 0;      // longest time the game kept the device waiting on its lock
    uint64_t rate_changes = 0;        // times the resampler took another rate (each builds its filter anew)
    uint64_t resampler_work = 0;      // the resampler's multiplications, its filters' building included
};
voice_timing voice_timing_stats();

}  // namespace platform
