// FLICS: FLI animations (320 x 200, 256 colours) with the game's own sound frames.
// This header holds the file layout, the frame decoding and the player.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "dsound/dsound.h"
#include "platform/platform.h"

namespace flics {

// ----- the file layout ------------------------------------------------------------------------------------
// All numbers on disk are little-endian; load() and store() convert field by field.
#pragma pack(push, 1)
struct FLI_HDR {
    int32_t SIZE;     // not used
    uint16_t MAGIC;   // AF11h
    uint16_t FRAMES;  // frame records played in each pass
    uint16_t WIDTH;   // pictures are 320 x 200 whatever these say
    uint16_t HEIGHT;
    uint16_t DEPTH;
    uint16_t NEXT;
    int32_t SPEED;    // frame delay in 1/70 s
    int32_t FRIT;
    uint8_t RESERVED[104];
};
static_assert(sizeof(FLI_HDR) == 128);

struct FRAME_HDR {
    int32_t SIZE;     // the whole record, these 16 bytes included
    uint16_t MAGIC;   // VOC_MAGIC: a sound frame; anything else: a picture frame
    uint16_t CHUNKS;  // picture frame: chunks in the payload
    uint8_t RESERVED[8];
};
static_assert(sizeof(FRAME_HDR) == 16);

struct CHUNK_HDR {
    int32_t SIZE;  // the whole chunk, these 6 bytes included; only the low 16 bits step to the next one
    uint16_t KIND;
};
static_assert(sizeof(CHUNK_HDR) == 6);
#pragma pack(pop)

constexpr uint16_t fli_file_magic = 0xAF11;
constexpr uint16_t fli_frame_magic = 0xF1FA;  // what other programs write on picture frames; never tested
constexpr uint16_t VOC_MAGIC = 0xFF03;        // a frame record carrying a whole Creative Voice file

// Chunk kinds.
constexpr uint16_t FLI_COLOR = 11;
constexpr uint16_t FLI_LC = 12;
constexpr uint16_t FLI_BLACK = 13;
constexpr uint16_t FLI_BRUN = 15;
constexpr uint16_t FLI_COPY = 16;

// Little-endian conversion from and to the bytes on disk (p holds sizeof the record).
void load(const uint8_t* p, FLI_HDR& h);
void load(const uint8_t* p, FRAME_HDR& h);
void load(const uint8_t* p, CHUNK_HDR& h);
void store(const FLI_HDR& h, uint8_t* p);
void store(const FRAME_HDR& h, uint8_t* p);
void store(const CHUNK_HDR& h, uint8_t* p);

// ----- frame decoding ---------------------------------------------------------------------------------------
// VIRT is a whole page (64000 bytes). The decoders read only inside the span they are given and write only
// inside the page: a chunk that runs out of data stops there, and what would land past the page is dropped.

// Waits for the retrace, then applies the FHDR.CHUNKS chunks of CBUF to VIRT and to the DAC.
void FRAMEUNCOMP(uint8_t* VIRT, const FRAME_HDR& FHDR, std::span<const uint8_t> CBUF);

// The chunk decoders; BUFF is the chunk's data (after its 6-byte header) up to the end of the payload.
void UNCOMP_DAC(std::span<const uint8_t> BUFF);
void UNCOMP_LC(std::span<const uint8_t> BUFF, uint8_t* B2);
void UNCOMP_BRUN(std::span<const uint8_t> BUFF, uint8_t* B2, uint16_t HEIGHT);
void WFILLCHAR(uint8_t* F, uint16_t C, uint8_t B);
void WMOVE(const uint8_t* F, uint8_t* T, uint16_t S);  // S 16-bit units

// ----- the player ------------------------------------------------------------------------------------------
// Called after every frame record with the pass number (TOTFRAME and LOOP), the frame index in the pass and
// the end flag; setting FQUIT ends the playback after this frame.
using FRAMEPROC = std::function<void(int32_t TOTFRAME, int32_t FRAME, int32_t LOOP, bool& FQUIT)>;

constexpr int32_t AA_CLOCK_HZ = 4608;
constexpr int32_t AA_MONITOR_HZ = 70;
constexpr int32_t AA_CLOCK_SCALE = AA_CLOCK_HZ / AA_MONITOR_HZ;  // clock units in 1/70 s

extern FLI_HDR CRNTHDR;     // the header of the file being played
extern int32_t FRAMESDID;   // records played inside the passes of the last playback
extern std::unique_ptr<dsound::TSOUND>& PVOC;  // the sample of the sound frames, during a playback
extern FRAMEPROC EVERY_FRAME;  // DEF_FRAMEHNDL at start and after every playback
extern bool FLI_VOCPLAY;    // sound frames play as they are read (else they are only read)
extern bool LEAVELAST;      // stop on the last picture of the first pass; reset after every playback

// The module's initialisation: the default per-frame hook.
void init_flics();
void DEF_FRAMEHNDL(int32_t TOTFRAME, int32_t FRAME, int32_t LOOP, bool& FQUIT);

// Plays FL: SP frame delay in 1/70 s (negative: the file's own), TMS passes (0 or less: no limit), SWAIT
// with no limit ends once the sound has finished. False when the file is not there or not an animation.
// A file that ends inside a record stops the program with error 100.
bool FLI_PLAY(const std::string& FL, int16_t SP, int16_t TMS, bool SWAIT);
// Opens FL into FIL and reads the header into CRNTHDR: true and positioned after it, or false and closed.
bool READ_HEADER(const std::string& FL, platform::File& FIL);
// The fine clock: units of 1/4661 s.
int32_t AA_GETCLOCK();

}  // namespace flics
