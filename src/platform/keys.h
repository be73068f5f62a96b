// Key bytes: host keys become the keyboard's set-1 bytes, queued and handed to the decoder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Keyboard: set-1 bytes (make, break = make | 80h, E0h before grey keys) reach the installed decoder in
// order at each poll. Without a decoder the bytes are dropped, as the BIOS buffer would be unread.
using KeyDecoder = void (*)(uint8_t byte);
void install_key_decoder(KeyDecoder decoder);
void remove_key_decoder();
void feed_key_byte(uint8_t byte);        // queues a byte (backends, scripted runs)
void deliver_key_bytes();                // hands the queued bytes to the decoder
// What a poll hands over: the queued bytes up to a press whose release came in with it (given both at
// once, a wait for a character would never see the key); the release and what follows wait.
void deliver_key_bytes_of_a_poll();
// Held, the bytes wait for the game frame instead of going out at every poll: it takes them at its start
// (as a poll would), so a demo can give them back at the same point. Discarding drops what waits.
void hold_key_bytes(bool held);
void discard_key_bytes();
// Sees every byte as it goes to the decoder (recording a demo); empty to stop.
void set_key_observer(std::function<void(uint8_t)> observer);
// Every key the host believes is down: released when the window loses focus, so nothing stays stuck.
void host_key_down(uint8_t make, bool extended);
void host_key_up(uint8_t make, bool extended);
void release_all_keys();
// Set-1 make code of a script key name ("esc", "a", "kp8", "up", ...); 0 when unknown.
struct KeyCode {
    uint8_t make = 0;
    bool extended = false;
};
KeyCode key_by_name(std::string_view name);
std::string key_names();  // every name key_by_name knows, for the usage text

namespace detail {
void reset_keys();
bool key_bytes_held();  // a poll leaves held bytes for the game frame
bool key_bytes_queued();  // bytes wait to be handed on
}  // namespace detail

}  // namespace platform
