// FLICS: FLI animations (320 x 200, 256 colours) with the game's own sound frames.
// This header holds the file layout and the frame decoding; the player builds on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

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

}  // namespace flics
