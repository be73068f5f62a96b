// DSOUND: the voice driver interface, the card set-up and the sample object TSOUND.
// Every sound operation does nothing unless a card was set up (SCARDHERE).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace dsound {

// TRUE from a successful SCARDSETUP until SCARDCLEANUP has shut the driver down.
extern bool SCARDHERE;
// Written by the driver (0 when a voice has ended); a caller that waits for the end sets it to FFFFh first.
extern std::atomic<uint16_t> STATUSWORD;

// Module initialisation: puts SCARDCLEANUP on the exit chain.
void INIT_DSOUND();
bool SCARDSETUP(uint16_t PORTN, uint8_t INTN);
void SCARD_STOP();
int16_t SCARD_PAUSE();
int16_t SCARD_RESUME();
void SCARDCLEANUP();

constexpr int N16_BLOCK = 4;
constexpr int32_t VOC_BLOCK = 65528;  // every block but the last is this long

// One Creative Voice file image in memory, played through the driver.
class TSOUND {
public:
    explicit TSOUND(const std::string& VOCFILE);  // INIT: empty, then LOADVOC (an empty name stays empty)
    virtual ~TSOUND();                             // DONE
    TSOUND(const TSOUND&) = delete;
    TSOUND& operator=(const TSOUND&) = delete;

    virtual bool LOADVOC(const std::string& VOCFILE);
    // Reads the next BSIZE bytes of FIL as the sample; the position advances by BSIZE on success.
    virtual bool FILEVOC(platform::File& FIL, int32_t BSIZE);
    virtual void CLEANVOC();
    virtual void PLAY();

    std::array<std::unique_ptr<uint8_t[]>, N16_BLOCK> SBLK;
    int32_t SIZE = 0;
    uint8_t BLCK = 0;
    bool INITOK = false;
};
using PSOUND = TSOUND*;

bool EXIST(const std::string& F);

}  // namespace dsound
