// Key bytes: host keys become the keyboard's set-1 bytes, queued and handed to the decoder at each poll.
#include <algorithm>
#include <array>
#include <deque>
#include <string>

#include "platform/key_table.h"
#include "platform/platform.h"

namespace platform {

namespace {

KeyDecoder decoder = nullptr;
std::deque<uint8_t> key_bytes;
bool keys_held = false;
std::function<void(uint8_t)> key_observer;
std::array<bool, 256> down_plain{}, down_extended{};

// Takes the oldest queued byte to the observer and the decoder; returns it.
uint8_t hand_on_next_key_byte() {
    const uint8_t b = key_bytes.front();
    key_bytes.pop_front();
    if (key_observer) key_observer(b);
    if (decoder) decoder(b);
    return b;
}

}  // namespace

void detail::reset_keys() {
    key_bytes.clear();
    keys_held = false;
    down_plain.fill(false);
    down_extended.fill(false);
}

bool detail::key_bytes_held() { return keys_held; }
bool detail::key_bytes_queued() { return !key_bytes.empty(); }

void install_key_decoder(KeyDecoder d) { decoder = d; }
void remove_key_decoder() { decoder = nullptr; }

void feed_key_byte(uint8_t byte) { key_bytes.push_back(byte); }

void deliver_key_bytes() {
    while (!key_bytes.empty()) hand_on_next_key_byte();
}

void hold_key_bytes(bool held) { keys_held = held; }
void discard_key_bytes() { key_bytes.clear(); }
void set_key_observer(std::function<void(uint8_t)> observer) { key_observer = std::move(observer); }

void deliver_key_bytes_of_a_poll() {
    while (!key_bytes.empty()) {
        const uint8_t b = hand_on_next_key_byte();
        if (b != 0xE0 && !(b & 0x80) &&
            std::find(key_bytes.begin(), key_bytes.end(), static_cast<uint8_t>(b | 0x80)) != key_bytes.end())
            break;
    }
}

void host_key_down(uint8_t make, bool extended) {
    make &= 0x7F;
    (extended ? down_extended : down_plain)[make] = true;
    if (extended) feed_key_byte(0xE0);
    feed_key_byte(make);  // a repeat of a held key is another make code, as the keyboard sends it
}

void host_key_up(uint8_t make, bool extended) {
    make &= 0x7F;
    auto& down = extended ? down_extended : down_plain;
    if (!down[make]) return;
    down[make] = false;
    if (extended) feed_key_byte(0xE0);
    feed_key_byte(static_cast<uint8_t>(make | 0x80));
}

void release_all_keys() {
    for (int k = 0; k < 128; ++k) {
        if (down_plain[k]) host_key_up(static_cast<uint8_t>(k), false);
        if (down_extended[k]) host_key_up(static_cast<uint8_t>(k), true);
    }
}

std::string key_names() {
    std::string list;
    for (const PcKey& k : pc_keys()) {
        const std::string_view n = k.script;
        // The letters, digits and function keys go as ranges at the end; kp0 stands for the keypad's digits.
        const auto digit_after = [&](std::size_t at) { return n.size() > at && n[at] >= '0' && n[at] <= '9'; };
        if (n.size() <= 1 || (n[0] == 'f' && digit_after(1)) || (n.starts_with("kp") && digit_after(2) && n != "kp0"))
            continue;
        list += std::string(n == "kp0" ? "kp0-kp9" : n) + " ";
    }
    return list + "a-z 0-9 f1-f10";
}

KeyCode key_by_name(std::string_view name) {
    if (!name.empty())
        for (const PcKey& k : pc_keys())
            if (k.script == name) return {k.make, k.extended};
    return {};
}

}  // namespace platform
