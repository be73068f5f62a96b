// The animation player: the header, the first record once, then passes from the second record on, one
// record per frame period of the fine clock. Sound frames go to a TSOUND and play beside the pictures.
#include <cstdlib>
#include <string>
#include <vector>

#include "flics/flics.h"
#include "vgakern/vgakern.h"

namespace flics {

FLI_HDR CRNTHDR{};
int32_t FRAMESDID = 0;
// Never destroyed, like the game's samples: its destructor stops the voice driver's reading of it.
std::unique_ptr<dsound::TSOUND>& PVOC = *new std::unique_ptr<dsound::TSOUND>;
FRAMEPROC EVERY_FRAME = DEF_FRAMEHNDL;
bool FLI_VOCPLAY = true;
bool LEAVELAST = false;

namespace {

// The largest picture payload one block holds.
constexpr int64_t max_picture_block = 65535;
// A sound frame is a whole voice file: anything shorter than its file header holds no voice.
constexpr int64_t voc_header_bytes = 26;

void call_every_frame(int32_t TOTFRAME, int32_t FRAME, int32_t LOOP, bool& FQUIT) {
    FQUIT = false;
    if (EVERY_FRAME) EVERY_FRAME(TOTFRAME, FRAME, LOOP, FQUIT);
}

// The file being played, for the stop's message.
std::string playing_file;

void check(int code) {
    if (code != 0) platform::runtime_error(code, playing_file);
}

// One frame record; the file is left at the start of the next one whatever the record holds.
void NEXTFRAME(platform::File& FIL) {
    uint8_t raw[sizeof(FRAME_HDR)];
    check(FIL.read_exact(raw, sizeof raw));
    FRAME_HDR FHDR;
    load(raw, FHDR);
    const int64_t start = FIL.position();
    // A record shorter than its own header is taken as a header alone: the next one follows it.
    const int64_t n = std::max<int64_t>(0, int64_t{FHDR.SIZE} - int64_t{sizeof(FRAME_HDR)});
    // A record that runs past the end of the file is a file that ends early.
    if (start + n > FIL.size()) platform::runtime_error(platform::dos::disk_read_error, playing_file);

    if (FHDR.MAGIC == VOC_MAGIC) {
        if (!PVOC) PVOC = std::make_unique<dsound::TSOUND>("");
        if (n < voc_header_bytes) {
            // No room for a voice: the old sample goes and nothing plays.
            PVOC->CLEANVOC();
            PVOC->INITOK = false;
        } else {
            PVOC->FILEVOC(FIL, static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX)));
            if (FLI_VOCPLAY) PVOC->PLAY();
        }
    } else {
        // One block of at most 64 KiB; whatever lies beyond it in a larger record is stepped over.
        const std::size_t block = static_cast<std::size_t>(std::min(n, max_picture_block));
        std::vector<uint8_t> CBUF(block);
        check(FIL.read_exact(CBUF.data(), block));
        FRAMEUNCOMP(vgakern::SCN, FHDR, CBUF);
    }
    check(FIL.seek(start + n));
}

}  // namespace

void init_flics() {
    EVERY_FRAME = DEF_FRAMEHNDL;
    // A program that ends inside a playback lets go of the animation's sample before the sound shuts down.
    platform::add_exit_handler([] { PVOC.reset(); });
}

void DEF_FRAMEHNDL(int32_t, int32_t, int32_t, bool& FQUIT) { FQUIT = false; }

int32_t AA_GETCLOCK() { return static_cast<int32_t>(platform::fine_clock()); }

bool READ_HEADER(const std::string& FL, platform::File& FIL) {
    if (FIL.open(FL) != 0) return false;
    uint8_t raw[sizeof(FLI_HDR)];
    if (FIL.read_exact(raw, sizeof raw) != 0) {
        FIL.close();
        return false;
    }
    load(raw, CRNTHDR);
    if (CRNTHDR.MAGIC != fli_file_magic) {
        FIL.close();
        return false;
    }
    return true;
}

bool FLI_PLAY(const std::string& FL, int16_t SP, int16_t TMS, bool SWAIT) {
    PVOC.reset();
    platform::File FIL;
    if (!READ_HEADER(FL, FIL)) return false;
    playing_file = FL;

    int32_t LT = AA_GETCLOCK();
    int32_t RC = 0, TF = 0;
    bool ONCE = false;
    FRAMESDID = 0;
    // SP * 65 is a 16-bit product (hence SP up to 504); the file's speed a 32-bit one.
    const int32_t SPEED = SP >= 0 ? static_cast<uint16_t>(SP * AA_CLOCK_SCALE)
                                  : static_cast<int32_t>(static_cast<uint32_t>(CRNTHDR.SPEED) * AA_CLOCK_SCALE);
    if (dsound::SCARDHERE && SWAIT) dsound::STATUSWORD = 0xFFFF;
    if (!dsound::SCARDHERE || !FLI_VOCPLAY) SWAIT = false;

    NEXTFRAME(FIL);
    const int64_t FOFF = FIL.position();
    bool FQUIT = false;
    call_every_frame(0, 0, 0, FQUIT);
    bool DONE = FQUIT;

    while (!DONE) {
        check(FIL.seek(FOFF));
        ++RC;
        ++TF;
        for (int32_t I = 0; I < CRNTHDR.FRAMES && !DONE; ++I) {
            if (SPEED != 0) {
                // The period runs from the end of one wait to the end of the next.
                for (;;) {
                    const int32_t now = AA_GETCLOCK();
                    const auto since = static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(LT));
                    if (std::llabs(since) > SPEED) {
                        LT = now;
                        break;
                    }
                    platform::sleep_until_fine_clock(static_cast<uint32_t>(LT) + static_cast<uint32_t>(SPEED) + 1);
                }
            }
            NEXTFRAME(FIL);
            call_every_frame(TF, I, RC, FQUIT);
            DONE = FQUIT;
            if (SWAIT && ONCE && dsound::STATUSWORD == 0 && RC > TMS) DONE = true;
            if (LEAVELAST && I == CRNTHDR.FRAMES - 2 && TMS > 0) DONE = true;
            ++FRAMESDID;
        }
        if (TMS > 0 && RC >= TMS) DONE = true;
        ONCE = true;
    }

    FIL.close();
    if (dsound::SCARDHERE) dsound::SCARD_STOP();
    PVOC.reset();
    LEAVELAST = false;
    EVERY_FRAME = DEF_FRAMEHNDL;
    return true;
}

}  // namespace flics
