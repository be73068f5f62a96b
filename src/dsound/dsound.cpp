#include "dsound/dsound.h"

#include <cstdlib>
#include <cstring>

#include "limems/limems.h"

namespace dsound {

bool SCARDHERE = false;
std::atomic<uint16_t> STATUSWORD{0};

namespace {

constexpr std::size_t voice_header = 26;  // the driver starts at the first data block

// Nothing of a sample may be released or refilled while the driver still reads it.
void stop_if_read(const void* memory, std::size_t bytes) {
    if (SCARDHERE && platform::voice_reads(memory, bytes)) SCARD_STOP();
}

}  // namespace

// ----- the driver ---------------------------------------------------------------------------------------

void SCARD_IO(uint16_t ADD) { platform::voice_port(ADD); }
void SCARD_INT(uint16_t INTNO) { platform::voice_line(INTNO); }
int16_t SB_INIT() { return platform::voice_init(); }
void SPEAKER(uint16_t MODE) { platform::voice_speaker(MODE); }
void SB_SETSTATUSWORD(std::atomic<uint16_t>* WORD) { platform::voice_status_word(WORD); }

void SB_OUTPUT(const uint8_t* BUFF, int32_t SIZE) {
    // A sample shorter than its header has no blocks: it plays nothing.
    const std::size_t size = SIZE > 0 ? static_cast<std::size_t>(SIZE) : 0;
    if (!BUFF || size <= voice_header)
        platform::voice_output(nullptr, 0);
    else
        platform::voice_output(BUFF + voice_header, size - voice_header);
}

void SCARD_STOP() {
    if (SCARDHERE) platform::voice_stop();
}

void SB_UNINSTALL() { platform::voice_uninstall(); }

int16_t SCARD_PAUSE() { return SCARDHERE ? platform::voice_pause() : 0; }
int16_t SCARD_RESUME() { return SCARDHERE ? platform::voice_resume() : 0; }

// ----- set-up and end -----------------------------------------------------------------------------------

void init_dsound() {
    SCARDHERE = false;
    STATUSWORD = 0;
    platform::add_exit_handler(SCARDCLEANUP);
}

// The driver is part of the platform: loading it gives a fresh one, with nothing set.
void SETDRIVER() { platform::voice_load_driver(); }

std::string UPS(const std::string& S) {
    std::string up = S;
    for (char& c : up)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return up;
}

std::string GETVST(const std::string& S, uint8_t B) {
    std::string v;
    for (std::size_t i = B; i < S.size() && S[i] != ' '; ++i) v += S[i];  // position B + 1 is index B
    return v;
}

int32_t VL(const std::string& H) {
    std::size_t i = 0;
    bool negative = false;
    if (i < H.size() && (H[i] == '+' || H[i] == '-')) negative = H[i++] == '-';
    const bool hex = i < H.size() && H[i] == '$';
    if (hex) ++i;
    if (i >= H.size()) return 0;
    uint64_t v = 0;
    for (; i < H.size(); ++i) {
        const char c = H[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return 0;
        v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
        if (v > (hex ? 0xFFFFFFFFull : 0x80000000ull)) return 0;  // does not fit: not a number
    }
    if (!hex && !negative && v > 0x7FFFFFFFull) return 0;
    // Eight hex digits fill the whole long, sign bit included.
    const int64_t value = hex ? int64_t{static_cast<int32_t>(static_cast<uint32_t>(v))} : static_cast<int64_t>(v);
    return static_cast<int32_t>(negative ? -value : value);
}

void VOCPARMS(uint16_t AD, uint8_t INTN) {
    const char* env = std::getenv("BLASTER");
    std::string S = UPS(env ? env : "");
    if (S.size() > 255) S.resize(255);  // a string of the game holds 255 characters
    if (S.empty()) return;
    const std::size_t a = S.find('A');
    if (AD != 0)
        SCARD_IO(AD);
    else if (a != std::string::npos)
        SCARD_IO(static_cast<uint16_t>(VL("$" + GETVST(S, static_cast<uint8_t>(a + 1)))));
    const std::size_t i = S.find('I');
    if (INTN != 0)
        SCARD_INT(INTN);
    else if (i != std::string::npos)
        SCARD_INT(static_cast<uint16_t>(VL(GETVST(S, static_cast<uint8_t>(i + 1)))));
}

bool SCARDSETUP(uint16_t PORTN, uint8_t INTN) {
    SETDRIVER();
    VOCPARMS(PORTN, INTN);
    if (SB_INIT() == 0) {
        SB_SETSTATUSWORD(&STATUSWORD);
        SPEAKER(1);
        SCARDHERE = true;
    } else {
        SCARDHERE = false;
    }
    return SCARDHERE;
}

void SCARDCLEANUP() {
    if (SCARDHERE) {
        SCARD_STOP();
        // The device closes only after the voice has stopped.
        SB_UNINSTALL();
        SCARDHERE = false;
    }
}

// ----- TSOUND -------------------------------------------------------------------------------------------

TSOUND::TSOUND(const std::string& VOCFILE) { TSOUND::LOADVOC(VOCFILE); }
TSOUND::~TSOUND() { TSOUND::CLEANVOC(); }

bool TSOUND::LOADVOC(const std::string& VOCFILE) {
    INITOK = false;
    if (!EXIST(VOCFILE)) return false;
    CLEANVOC();
    platform::File f;
    if (f.open(VOCFILE) != 0) return false;
    const int64_t length = f.size();
    // Four blocks or more are refused before anything is read.
    if (length < 0 || length >= int64_t{N16_BLOCK} * voc_block) return false;
    return INITOK = FILEVOC(f, static_cast<int32_t>(length));
}

bool TSOUND::FILEVOC(platform::File& FIL, int32_t BSIZE) {
    INITOK = false;
    CLEANVOC();
    // A negative size (a damaged animation) is refused like a too long one; nothing is read.
    if (BSIZE < 0 || BSIZE / voc_block + 1 > N16_BLOCK) return false;
    SIZE = BSIZE;
    BLCK = static_cast<uint8_t>(SIZE / voc_block + 1);
    image_ = std::make_unique<uint8_t[]>(static_cast<std::size_t>(SIZE) + 1);
    int32_t rest = SIZE;
    for (int d = 0; d < BLCK; ++d) {
        const int32_t h = rest > voc_block ? voc_block : rest;
        SBLK[d] = image_.get() + static_cast<std::size_t>(d) * voc_block;
        rest -= h;
        if (h > 0 && FIL.read_exact(SBLK[d], static_cast<std::size_t>(h)) != 0) {
            CLEANVOC();
            return false;
        }
    }
    return INITOK = true;
}

void TSOUND::CLEANVOC() {
    if (image_) {
        stop_if_read(image_.get(), static_cast<std::size_t>(SIZE) + 1);
        image_.reset();
    }
    SBLK.fill(nullptr);
    BLCK = 0;
    SIZE = 0;
}

void TSOUND::PLAY() {
    if (!SCARDHERE || !INITOK || SIZE == 0) return;
    SCARD_STOP();
    PLAYVOC(SBLK[0], SIZE);
}

void PLAYVOC(const uint8_t* BUFFER, int32_t SIZE) {
    SCARD_STOP();
    if (SCARDHERE) SB_OUTPUT(BUFFER, SIZE);
}

bool EXIST(const std::string& F) {
    if (F.empty()) return false;
    platform::File f;
    return f.open(F) == 0;
}

// ----- TEMSSOUND ----------------------------------------------------------------------------------------

TEMSSOUND::TEMSSOUND(const std::string& VOCFILE) {
    EMSOK = false;
    HANDLE = 0xFFFF;
    INITOK = false;
    if (limems::EMSINSTALLED() && limems::EMSSTATUS()) {
        EMSOK = true;
        limems::EMSADDRESS(EMSSEG);
        INITOK = TEMSSOUND::LOADVOC(VOCFILE);
    }
}

TEMSSOUND::~TEMSSOUND() { TEMSSOUND::CLEANVOC(); }

// Logical pages 0 to 3 onto physical pages 0 to 3; pages the handle does not have leave theirs alone.
void TEMSSOUND::map_pages() {
    // The frame is what the driver reads while an expanded-memory sample plays.
    stop_if_read(platform::ems_frame(), platform::ems::page_bytes * platform::ems::frame_pages);
    for (uint16_t p = 0; p < 4; ++p) limems::EMSMAP(HANDLE, p, p);
}

bool TEMSSOUND::LOADVOC(const std::string& VOCFILE) {
    if (!EMSOK) return false;
    if (!EXIST(VOCFILE)) return false;
    CLEANVOC();
    platform::File f;
    if (f.open(VOCFILE) != 0) return false;
    const int64_t length = f.size();
    if (length > ems_max_size) return false;
    SIZE = static_cast<int32_t>(length);
    BLCK = static_cast<uint8_t>(SIZE / 16384 + 1);
    uint16_t total = 0, available = 0;
    limems::EMSPAGES(total, available);
    if (BLCK > available) return false;
    // A refused allocation is a failed load: no handle is kept.
    if (!limems::EMSGETMEM(BLCK, HANDLE)) return false;
    map_pages();
    return SIZE == 0 || f.read_exact(platform::ems_frame(), static_cast<std::size_t>(SIZE)) == 0;
}

void TEMSSOUND::CLEANVOC() {
    if (HANDLE != 0xFFFF) {
        if (platform::ems_frame_shows(HANDLE))
            stop_if_read(platform::ems_frame(), platform::ems::page_bytes * platform::ems::frame_pages);
        limems::EMSFREEMEM(HANDLE);
    }
    HANDLE = 0xFFFF;
}

void TEMSSOUND::PLAY() {
    if (!SCARDHERE || !INITOK || !EMSOK || !limems::EMSSTATUS() || HANDLE == 0xFFFF) return;
    // Stopped before the frame changes under the driver, then started afresh.
    SCARD_STOP();
    map_pages();
    PLAYVOC(platform::ems_frame(), SIZE);
}

}  // namespace dsound
