/*
 * Wraps the platform's expanded memory calls and keeps the manager's status byte from each one in
 * ems_result. EMSINSTALLED leaves it alone, and EMSADDRESS sets it to 0. EMSPAGES, EMSMAP and
 * EMSFREEMEM return nothing, so callers read their outcome from ems_result.
 */
#include "limems/limems.h"

#include "platform/platform.h"

namespace limems {

uint8_t ems_result = 0;

bool EMSINSTALLED() { return platform::ems_installed(); }

bool EMSSTATUS() {
    ems_result = platform::ems_status();
    return ems_result == 0;
}

void EMSADDRESS(uint16_t& ADDRESS) {
    ADDRESS = platform::ems_frame_segment();
    ems_result = 0;
}

void EMSPAGES(uint16_t& TOTALPAGES, uint16_t& PAGESAVAILABLE) {
    uint16_t total = 0, available = 0;
    ems_result = platform::ems_page_counts(total, available);
    TOTALPAGES = total;
    PAGESAVAILABLE = available;
}

bool EMSGETMEM(uint16_t PAGESNEEDED, uint16_t& HANDLE) {
    ems_result = platform::ems_allocate(PAGESNEEDED, HANDLE);
    return ems_result == 0;
}

// The physical page goes to the manager as a byte.
void EMSMAP(uint16_t HANDLE, uint16_t LOGICALPAGE, uint16_t PHYSICALPAGE) {
    ems_result = platform::ems_map(HANDLE, LOGICALPAGE, static_cast<uint8_t>(PHYSICALPAGE));
}

void EMSFREEMEM(uint16_t HANDLE) { ems_result = platform::ems_free(HANDLE); }

}  // namespace limems
