// LIMEMS: the calls to the expanded memory manager that the sound samples need.
#pragma once

#include <cstdint>

namespace limems {

// The manager's status byte after the last call (0: no error).
extern uint8_t ems_result;

bool EMSINSTALLED();
bool EMSSTATUS();
void EMSADDRESS(uint16_t& ADDRESS);
void EMSPAGES(uint16_t& TOTALPAGES, uint16_t& PAGESAVAILABLE);
// False when the manager refuses; HANDLE is then left as it was.
bool EMSGETMEM(uint16_t PAGESNEEDED, uint16_t& HANDLE);
void EMSMAP(uint16_t HANDLE, uint16_t LOGICALPAGE, uint16_t PHYSICALPAGE);
void EMSFREEMEM(uint16_t HANDLE);

}  // namespace limems
