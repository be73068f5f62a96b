// DSOUND: the voice driver interface, the card set-up and the sample objects TSOUND and TEMSSOUND.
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
void init_dsound();
bool SCARDSETUP(uint16_t PORTN, uint8_t INTN);
void SETDRIVER();
void VOCPARMS(uint16_t AD, uint8_t INTN);
void SCARDCLEANUP();

// The driver's functions.
void SCARD_IO(uint16_t ADD);                 // 1
void SCARD_INT(uint16_t INTNO);              // 2
int16_t SB_INIT();                           // 3
void SPEAKER(uint16_t MODE);                 // 4
void SB_SETSTATUSWORD(std::atomic<uint16_t>* WORD);  // 5
// 6: plays the data blocks of the file image BUFF (SIZE bytes) from byte 26 on.
void SB_OUTPUT(const uint8_t* BUFF, int32_t SIZE);
void SCARD_STOP();                           // 8
void SB_UNINSTALL();                         // 9
int16_t SCARD_PAUSE();                       // 10
int16_t SCARD_RESUME();                      // 11

// The BLASTER setting's text helpers. Positions count from 1.
std::string UPS(const std::string& S);
std::string GETVST(const std::string& S, uint8_t B);
int32_t VL(const std::string& H);

constexpr int N16_BLOCK = 4;
constexpr int32_t voc_block = 65528;  // every block but the last is this long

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

    // The blocks in file order. They lie back to back in one allocation, so the driver reads the whole
    // sample as one stretch.
    std::array<uint8_t*, N16_BLOCK> SBLK{};
    int32_t SIZE = 0;
    uint8_t BLCK = 0;
    bool INITOK = false;

protected:
    TSOUND() = default;  // for types whose INIT does not load through this one's

private:
    std::unique_ptr<uint8_t[]> image_;
};
using PSOUND = TSOUND*;

// Stops the output, then starts the file image BUFFER of SIZE bytes.
void PLAYVOC(const uint8_t* BUFFER, int32_t SIZE);
bool EXIST(const std::string& F);

// A sample held in expanded memory, mapped into the page frame to load and to play.
class TEMSSOUND : public TSOUND {
public:
    explicit TEMSSOUND(const std::string& VOCFILE);  // INIT
    ~TEMSSOUND() override;                            // DONE

    bool LOADVOC(const std::string& VOCFILE) override;
    void CLEANVOC() override;
    void PLAY() override;

    uint16_t EMSSEG = 0;
    uint16_t HANDLE = 0xFFFF;  // FFFFh: no pages
    bool EMSOK = false;

private:
    void map_pages();
};
using PEMSSOUND = TEMSSOUND*;

constexpr int32_t ems_max_size = 65528;

}  // namespace dsound
