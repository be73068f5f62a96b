#include "dsound/dsound.h"

namespace dsound {

bool SCARDHERE = false;
std::atomic<uint16_t> STATUSWORD{0};

// No voice output yet: the card is never found and every operation does nothing.
void INIT_DSOUND() { platform::add_exit_handler(SCARDCLEANUP); }
bool SCARDSETUP(uint16_t, uint8_t) { return SCARDHERE; }
void SCARD_STOP() {}
int16_t SCARD_PAUSE() { return 0; }
int16_t SCARD_RESUME() { return 0; }
void SCARDCLEANUP() { SCARDHERE = false; }

TSOUND::TSOUND(const std::string& VOCFILE) { TSOUND::LOADVOC(VOCFILE); }
TSOUND::~TSOUND() { TSOUND::CLEANVOC(); }

bool TSOUND::LOADVOC(const std::string& VOCFILE) {
    INITOK = false;
    if (!EXIST(VOCFILE)) return false;
    CLEANVOC();
    platform::File f;
    if (f.open(VOCFILE) != 0) return false;
    return INITOK = FILEVOC(f, static_cast<int32_t>(f.size()));
}

bool TSOUND::FILEVOC(platform::File& FIL, int32_t BSIZE) {
    INITOK = false;
    CLEANVOC();
    if (BSIZE < 0 || BSIZE / VOC_BLOCK + 1 > N16_BLOCK) return false;
    SIZE = BSIZE;
    BLCK = static_cast<uint8_t>(SIZE / VOC_BLOCK + 1);
    int32_t rest = SIZE;
    for (int d = 0; d < BLCK; ++d) {
        const int32_t h = rest > VOC_BLOCK ? VOC_BLOCK : rest;
        rest -= h;
        SBLK[d] = std::make_unique<uint8_t[]>(static_cast<std::size_t>(h) + 1);
        if (h > 0 && FIL.read_exact(SBLK[d].get(), static_cast<std::size_t>(h)) != 0) {
            CLEANVOC();
            return false;
        }
    }
    return INITOK = true;
}

void TSOUND::CLEANVOC() {
    for (auto& b : SBLK) b.reset();
    BLCK = 0;
    SIZE = 0;
}

void TSOUND::PLAY() {}

bool EXIST(const std::string& F) {
    if (F.empty()) return false;
    platform::File f;
    return f.open(F) == 0;
}

}  // namespace dsound
