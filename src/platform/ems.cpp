// The expanded-memory manager stand-in. Pages live under their handles; the frame is a buffer of its own,
// and mapping copies a page in (after copying the page that was there back out), which is all a program
// can tell of a real manager's bank switching.
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "platform/platform.h"

namespace platform {

namespace {

struct slot {
    uint16_t handle = 0xFFFF;  // none
    uint16_t logical = 0;
};

struct manager {
    bool installed = true;
    bool faulty = false;
    uint16_t total = 1024;  // 16 MiB
    uint16_t max_handles = 254;
    std::map<uint16_t, std::vector<std::array<uint8_t, ems::page_bytes>>> handles;
    std::array<slot, ems::frame_pages> shown{};
};

// Never destroyed: a sample still held at exit (the process ended by a library, past the exit chain) frees
// its pages through here from its own static destructor.
manager& mgr = *new manager;
std::array<uint8_t, ems::page_bytes * ems::frame_pages> frame{};

uint16_t allocated() {
    std::size_t n = 0;
    for (const auto& [h, pages] : mgr.handles) n += pages.size();
    return static_cast<uint16_t>(n);
}

uint8_t* frame_page(int physical) { return frame.data() + static_cast<std::size_t>(physical) * ems::page_bytes; }

}  // namespace

bool ems_installed() { return mgr.installed; }
uint8_t ems_status() { return mgr.installed && !mgr.faulty ? ems::ok : ems::internal_error; }
uint16_t ems_frame_segment() { return ems::frame_segment; }
uint8_t* ems_frame() { return frame.data(); }

uint8_t ems_page_counts(uint16_t& total, uint16_t& available) {
    if (!mgr.installed) return ems::internal_error;
    total = mgr.total;
    available = static_cast<uint16_t>(mgr.total - allocated());
    return ems::ok;
}

uint8_t ems_allocate(uint16_t pages, uint16_t& handle) {
    if (!mgr.installed) return ems::internal_error;
    if (pages == 0) return ems::zero_pages;
    if (pages > mgr.total) return ems::more_than_total;
    if (pages > mgr.total - allocated()) return ems::more_than_free;
    if (mgr.handles.size() >= mgr.max_handles) return ems::no_handles;
    uint16_t h = 1;  // handle 0 belongs to the system
    while (mgr.handles.count(h)) ++h;
    mgr.handles[h].resize(pages);
    handle = h;
    return ems::ok;
}

uint8_t ems_map(uint16_t handle, uint16_t logical, uint8_t physical) {
    if (!mgr.installed) return ems::internal_error;
    auto it = mgr.handles.find(handle);
    if (it == mgr.handles.end()) return ems::bad_handle;
    if (logical >= it->second.size()) return ems::bad_logical_page;
    if (physical >= ems::frame_pages) return ems::bad_physical_page;
    slot& s = mgr.shown[physical];
    if (s.handle == handle && s.logical == logical) return ems::ok;
    // The page leaving the frame keeps what was written to it.
    auto old = mgr.handles.find(s.handle);
    if (old != mgr.handles.end() && s.logical < old->second.size())
        std::memcpy(old->second[s.logical].data(), frame_page(physical), ems::page_bytes);
    std::memcpy(frame_page(physical), it->second[logical].data(), ems::page_bytes);
    s = {handle, logical};
    return ems::ok;
}

uint8_t ems_free(uint16_t handle) {
    if (!mgr.installed) return ems::internal_error;
    if (mgr.handles.erase(handle) == 0) return ems::bad_handle;
    // The frame still shows the bytes, but they belong to nobody now.
    for (slot& s : mgr.shown)
        if (s.handle == handle) s = {};
    return ems::ok;
}

bool ems_frame_shows(uint16_t handle) {
    if (handle == 0xFFFF) return false;
    return std::any_of(mgr.shown.begin(), mgr.shown.end(), [handle](const slot& s) { return s.handle == handle; });
}

uint16_t ems_handles_open() { return static_cast<uint16_t>(mgr.handles.size()); }

void ems_reset(bool installed, uint16_t total_pages, uint16_t handles, bool faulty) {
    mgr = manager{};
    mgr.installed = installed;
    mgr.faulty = faulty;
    mgr.total = total_pages;
    mgr.max_handles = handles;
    frame.fill(0);
}

}  // namespace platform
