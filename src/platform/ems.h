// Expanded memory: a manager stand-in with 16 KiB pages under handles and a page frame.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Expanded memory: a manager stand-in with 16 KiB pages under handles and a 64 KiB page frame of four
// physical pages. The frame is real memory that the caller reads and writes; mapping a page in shows its
// bytes there, and a page mapped out keeps what was written to it. Results are the manager's codes.
namespace ems {
constexpr std::size_t page_bytes = 16384;
constexpr int frame_pages = 4;
constexpr uint16_t frame_segment = 0xE000;
constexpr uint8_t ok = 0x00;
constexpr uint8_t internal_error = 0x80;
constexpr uint8_t bad_handle = 0x83;
constexpr uint8_t no_handles = 0x85;
constexpr uint8_t more_than_total = 0x87;
constexpr uint8_t more_than_free = 0x88;
constexpr uint8_t zero_pages = 0x89;
constexpr uint8_t bad_logical_page = 0x8A;
constexpr uint8_t bad_physical_page = 0x8B;
}  // namespace ems
bool ems_installed();
uint8_t ems_status();
uint16_t ems_frame_segment();
uint8_t* ems_frame();                                   // 4 x 16 KiB
uint8_t ems_page_counts(uint16_t& total, uint16_t& available);
uint8_t ems_allocate(uint16_t pages, uint16_t& handle);  // handle untouched unless ok
uint8_t ems_map(uint16_t handle, uint16_t logical, uint8_t physical);
uint8_t ems_free(uint16_t handle);
bool ems_frame_shows(uint16_t handle);                  // a page of this handle is in the frame
uint16_t ems_handles_open();
// A fresh manager (or none, or one whose status reports a fault), with this many pages and handles.
void ems_reset(bool installed = true, uint16_t total_pages = 1024, uint16_t handles = 254, bool faulty = false);

}  // namespace platform
