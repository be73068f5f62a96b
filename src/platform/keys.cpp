// Key bytes: host keys become the keyboard's set-1 bytes, queued and handed to the decoder at each poll.
#include <algorithm>
#include <array>
#include <deque>
#include <string>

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

namespace {

struct NamedKey {
    std::string_view name;
    uint8_t make;
    bool extended;
};
// Every key the game reads, by its script name; grey keys come with the 0E0h prefix.
constexpr NamedKey named_keys[] = {
    {"esc", 0x01, false},     {"enter", 0x1C, false},    {"space", 0x39, false},   {"backspace", 0x0E, false},
    {"minus", 0x0C, false},   {"plus", 0x0D, false},     {"lshift", 0x2A, false},  {"rshift", 0x36, false},
    {"up", 0x48, true},       {"down", 0x50, true},      {"left", 0x4B, true},     {"right", 0x4D, true},
    {"home", 0x47, true},     {"end", 0x4F, true},       {"pageup", 0x49, true},   {"pagedown", 0x51, true},
    {"insert", 0x52, true},   {"delete", 0x53, true},    {"kpenter", 0x1C, true},  {"kpslash", 0x35, true},
    {"kp0", 0x52, false},     {"kp1", 0x4F, false},      {"kp2", 0x50, false},     {"kp3", 0x51, false},
    {"kp4", 0x4B, false},     {"kp5", 0x4C, false},      {"kp6", 0x4D, false},     {"kp7", 0x47, false},
    {"kp8", 0x48, false},     {"kp9", 0x49, false},      {"kpdot", 0x53, false},   {"kpminus", 0x4A, false},
    {"kpplus", 0x4E, false},  {"kpstar", 0x37, false},   {"f10", 0x44, false},
};

}  // namespace

std::string key_names() {
    std::string list;
    for (const auto& k : named_keys) {
        if (k.name.starts_with("kp") && k.name.size() == 3 && k.name[2] != '0') continue;  // kp0 stands for kp0-kp9
        if (k.name == "f10") continue;
        list += std::string(k.name == "kp0" ? "kp0-kp9" : k.name) + " ";
    }
    return list + "a-z 0-9 f1-f10";
}

KeyCode key_by_name(std::string_view name) {
    const auto& table = named_keys;
    for (const auto& k : table)
        if (k.name == name) return {k.make, k.extended};
    if (name.size() == 1) {
        static constexpr std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm", "1234567890"};
        static constexpr uint8_t row_start[] = {0x10, 0x1E, 0x2C, 0x02};
        for (int r = 0; r < 4; ++r) {
            auto at = rows[r].find(name[0]);
            if (at != std::string_view::npos) return {static_cast<uint8_t>(row_start[r] + at), false};
        }
    }
    if (name.size() == 2 && name[0] == 'f' && name[1] >= '1' && name[1] <= '9')
        return {static_cast<uint8_t>(0x3B + (name[1] - '1')), false};
    return {};
}

}  // namespace platform
