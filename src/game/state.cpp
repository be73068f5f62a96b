// The game's shared state and the map file loader.
#include "game/state.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "game/sounds.h"
#include "platform/platform.h"

namespace game {

DATA1 PLAYER;
uint8_t MAP[map_rows][map_columns];
std::array<vgakern::PIMAGE, max_tiles> GPIC;
int16_t GEO_COUNT = 0;

std::array<vgakern::PIMAGE, 49> DROLS;
std::array<vgakern::PIMAGE, 49> GIRLS;
std::array<vgakern::PIMAGE, 117> NAKES;
std::array<vgakern::PIMAGE, 16> SIMMERS;
std::array<vgakern::PIMAGE, 18> ZMMISC;
std::array<vgakern::PIMAGE, 31> NUMMO;

std::array<bool, 10> IP{};
bool FIREW = false;
uint8_t JOYDO = 0;
int16_t JCX = 0, JCY = 0;
bool SPEED = true;
bool SPEEDW = false;
bool PAUSED = false;
int8_t BLV = 0;
int16_t STX = 0;
uint16_t CANCHK = 0;
int16_t GIRLS_OUT = 5;
int16_t UP = 0;
const std::array<uint8_t, 6> LVLBC = {186, 80, 233, 239, 222, 208};
vgakern::RGBLIST DAC{};

const std::array<std::string, soundtype_count> SNDNAME = {"ghit.voc", "expl.voc", "fried.voc", "ric1.voc"};
const std::string PATH;
// Never destroyed: CLEANUP on the exit chain frees the samples; a static destructor would free them through
// the expanded memory manager and the voice driver, which may be gone by then.
std::array<PEMSSOUND, soundtype_count>& SOUNDS = *new std::array<PEMSSOUND, soundtype_count>;

namespace {

constexpr std::size_t map_cells = sizeof MAP;  // 5000

#pragma pack(push, 1)
struct gmp_header {
    uint8_t SPX[2];  // tile width
    uint8_t SPY[2];  // tile height
    uint8_t WPX[2];  // map width in cells
    uint8_t WPY[2];  // map height in cells
};
#pragma pack(pop)
static_assert(sizeof(gmp_header) == 8);

uint16_t word(const uint8_t (&b)[2]) { return static_cast<uint16_t>(b[0] | (b[1] << 8)); }

// Every read of the map file must succeed.
void must(int code, std::string_view file) {
    if (code != 0) platform::runtime_error(code, file);
}

template <std::size_t N>
void clear_bank(std::array<vgakern::PIMAGE, N>& bank) {
    for (auto& image : bank) image.reset();
}

}  // namespace

void LOADGMP(std::string_view F) {
    platform::File file;
    must(file.open(F), F);
    gmp_header head;
    must(file.read_exact(&head, sizeof head), F);
    const uint16_t SPX = word(head.SPX), SPY = word(head.SPY), WPX = word(head.WPX), WPY = word(head.WPY);
    // 16-bit wrap on purpose: the cell count is a word.
    const uint16_t MAPSIZE = static_cast<uint16_t>(uint32_t{WPX} * WPY);
    // The cells go into the grid row by row, 100 a row, whatever the width says. Cells past the 5000 the grid
    // holds are read past but not kept, so the tiles are still found where the file has them.
    const std::size_t kept = std::min<std::size_t>(MAPSIZE, map_cells);
    must(file.read_exact(&MAP[0][0], kept), F);
    if (MAPSIZE > kept) {
        const int64_t after = file.position() + (MAPSIZE - kept);
        if (after > file.size()) platform::runtime_error(platform::dos::disk_read_error, F);
        must(file.seek(after), F);
    }
    // Tile records to the end of the file, each as large as the header's tile size says (a word, 16-bit wrap
    // on purpose). Records past the 31 the table holds are not read.
    const uint16_t SIZE = vgakern::BUFFSIZE(static_cast<int16_t>(SPX), static_cast<int16_t>(SPY));
    GEO_COUNT = 0;
    while (!file.eof() && GEO_COUNT < max_tiles) {
        std::vector<uint8_t> block;
        try {
            block.resize(SIZE);
        } catch (const std::bad_alloc&) {
            platform::out_of_memory();
        }
        must(file.read_exact(block.data(), SIZE), F);
        try {
            GPIC[GEO_COUNT] = std::make_unique<vgakern::IMAGE>(std::move(block));
        } catch (const std::bad_alloc&) {
            platform::out_of_memory();
        }
        ++GEO_COUNT;
    }
    file.close();
}

void reset_state() {
    PLAYER = DATA1{};
    std::memset(MAP, 0, sizeof MAP);
    for (auto& tile : GPIC) tile.reset();
    GEO_COUNT = 0;
    clear_bank(DROLS);
    clear_bank(GIRLS);
    clear_bank(NAKES);
    clear_bank(SIMMERS);
    clear_bank(ZMMISC);
    clear_bank(NUMMO);
    IP.fill(false);
    FIREW = false;
    JOYDO = 0;
    JCX = JCY = 0;
    SPEED = true;
    SPEEDW = false;
    PAUSED = false;
    BLV = 0;
    STX = 0;
    CANCHK = 0;
    GIRLS_OUT = 5;
    UP = 0;
    DAC = vgakern::RGBLIST{};
    for (auto& sound : SOUNDS) sound.reset();
}

}  // namespace game
