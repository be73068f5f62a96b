// VGAKERN: the default palette, DAC uploads, the fades and palette files.
#include <algorithm>

#include "platform/platform.h"
#include "vgakern/vgakern.h"

namespace vgakern {

RGBLIST ZDC{};
void (*dac_watch)(const RGBLIST& COLORS) = nullptr;

namespace {

// The sixteen text colours, then fifteen groups in the same hue order at other intensities: a grey, blue,
// green, cyan, red, magenta, brown, grey, a second grey, and light blue, green, cyan, red, magenta, yellow,
// white.
constexpr RGBLIST make_vgadef() {
    RGBLIST p{};
    constexpr uint8_t text[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                     {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                     {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                     {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i) p[i] = {text[i][0], text[i][1], text[i][2]};
    // Per group 1..15: the leading grey, the intensity of the hues and the green of the brown.
    constexpr uint8_t grey0[15] = {0, 5, 9, 14, 19, 23, 28, 4, 4, 3, 3, 2, 2, 1, 1};
    constexpr uint8_t level[15] = {35, 40, 44, 49, 54, 58, 63, 28, 24, 21, 17, 14, 10, 7, 4};
    constexpr uint8_t brown[15] = {15, 19, 23, 28, 33, 38, 44, 14, 12, 10, 8, 7, 5, 3, 2};
    for (int g = 1; g < 16; ++g) {
        const uint8_t a = level[g - 1], lo = static_cast<uint8_t>(a / 3), mid = static_cast<uint8_t>(a / 2);
        const uint8_t z = grey0[g - 1], b = brown[g - 1];
        const RGBTYPE group[16] = {{z, z, z},    {0, 0, a},    {0, a, 0},    {0, a, a},   {a, 0, 0},   {a, 0, a},
                                   {a, b, 0},    {a, a, a},    {mid, mid, mid}, {lo, lo, a}, {lo, a, lo},
                                   {lo, a, a},   {a, lo, lo},  {a, lo, a},   {a, a, lo},  {a, a, a}};
        for (int i = 0; i < 16; ++i) p[16 * g + i] = group[i];
    }
    return p;
}

const uint8_t* raw(const RGBLIST& colours) { return reinterpret_cast<const uint8_t*>(colours.data()); }
uint8_t* raw(RGBLIST& colours) { return reinterpret_cast<uint8_t*>(colours.data()); }

void upload(const RGBLIST& colours) {
    platform::set_dac(raw(colours), 0, platform::dac_entries);
    if (dac_watch) dac_watch(colours);
}

// One fade step: the whole palette is worked out first, then it goes to the DAC right at the retrace.
void fade_step(RGBLIST& work, const RGBLIST& target, uint32_t k, uint32_t steps) {
    const uint8_t* from = raw(target);
    uint8_t* to = raw(work);
    for (std::size_t i = 0; i < sizeof(RGBLIST); ++i) to[i] = static_cast<uint8_t>(from[i] * k / steps);
    VSINC();
    upload(work);
}

}  // namespace

const RGBLIST VGADEF = make_vgadef();

void SETDEFAULTCOLORS() { upload(VGADEF); }

void FSETCOLORS(const RGBLIST& COLORS) { upload(COLORS); }

// With no steps at all there is nothing to divide by: the fade lands on its end at once.
void FADEIN(uint16_t STEPS, RGBLIST& COLOR1, const RGBLIST& COLOR2) {
    if (STEPS == 0) {
        COLOR1 = COLOR2;
        VSINC();
        upload(COLOR1);
        return;
    }
    for (uint32_t k = 0; k <= STEPS; ++k) fade_step(COLOR1, COLOR2, k, STEPS);
}

void FADEOUT(uint16_t STEPS, RGBLIST& COLOR1, const RGBLIST& COLOR2) {
    if (STEPS == 0) {
        COLOR1 = RGBLIST{};
        VSINC();
        upload(COLOR1);
        return;
    }
    for (uint32_t k = STEPS + 1; k-- > 0;) fade_step(COLOR1, COLOR2, k, STEPS);
}

// A count outside 0..256 cannot be read into a palette: it is kept to that range.
int16_t LOADCOLORS(std::string_view FILENAME, RGBLIST& COLORS, int16_t COUNT) {
    platform::File file;
    // A failed open leaves the file not open; the read and close after it report that, 103.
    if (file.open(FILENAME) != 0) return platform::dos::file_not_open;
    const std::size_t want = static_cast<std::size_t>(std::clamp<int>(COUNT, 0, platform::dac_entries)) * 3;
    std::size_t got = 0;
    int code = file.read(raw(COLORS), want, got);
    if (code == 0 && got < want) code = platform::dos::disk_read_error;
    file.close();
    return static_cast<int16_t>(code);
}

void init_vgakern() {
    VSPCNT = 0;
    ZDC = RGBLIST{};
    THDMAT.fill(false);
    THDMAT[0] = true;
}

}  // namespace vgakern
