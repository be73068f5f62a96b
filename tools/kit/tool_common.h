// The asset tool's common kit: the game palette, an indexed canvas with the drawing primitives the
// recipes use, a fixed-seed generator, and the writers for the game's file formats.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace art {

// ----- palette ------------------------------------------------------------------------------------------
using Palette = std::array<uint8_t, 768>;  // 6-bit red, green, blue per entry

// A run of palette entries from dark to bright (step -1 when the run is stored bright first).
struct Ramp {
    int first;  // index of the darkest shade
    int count;
    int step;   // +1: brighter with higher index, -1: brighter with lower index
    uint8_t at(int shade) const;     // 0 = darkest .. count-1 = brightest (clamped)
    uint8_t atf(double b) const;     // b in [0, 1], rounded
};

// Palette roles of the game (see ART.md for the fixed ones).
namespace pal {
constexpr uint8_t BLACK = 0;
extern const Ramp GREY, SKIN, SUIT, RED, FIRE, GREEN, PURPLE, STONE, STEEL, GOLD, PINK, STROBE, LETTER,
    PANEL, ENERGY, TEAL, AMBER, DUSK;
constexpr uint8_t INK = 1;             // the darkest outline ink
constexpr uint8_t PLAYER_DOT = 192;    // also the banner's brightest letter light
constexpr uint8_t SHOT_CORE = 251;
constexpr uint8_t ENERGY_EMPTY = 222;
}  // namespace pal

const Palette& game_palette();

// ----- generator ----------------------------------------------------------------------------------------
// Our own fixed-seed generator: the same pictures on every run and every machine.
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed ? seed : 0x9e3779b9u) {}
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint32_t>(n)); }
    double real() { return (next() >> 8) * (1.0 / 16777216.0); }  // [0, 1)
    double range(double a, double b) { return a + (b - a) * real(); }
};

// Smooth value noise on a lattice, deterministic from a seed; result in [0, 1).
double noise2(double x, double y, uint32_t seed);
double fbm(double x, double y, uint32_t seed, int octaves);

// 4 x 4 ordered dither threshold in [0, 1).
double bayer(int x, int y);

// ----- canvas -------------------------------------------------------------------------------------------
struct Canvas {
    int w = 0, h = 0;
    std::vector<uint8_t> px;

    Canvas() = default;
    Canvas(int width, int height, uint8_t fill = 0) : w(width), h(height), px(std::size_t(width) * height, fill) {}
    bool in(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    uint8_t get(int x, int y) const { return in(x, y) ? px[std::size_t(y) * w + x] : 0; }
    void set(int x, int y, uint8_t c) {
        if (in(x, y)) px[std::size_t(y) * w + x] = c;
    }
    void fill_rect(int x1, int y1, int x2, int y2, uint8_t c);  // inclusive corners
    void frame_rect(int x1, int y1, int x2, int y2, uint8_t c);
    void line(int x1, int y1, int x2, int y2, uint8_t c);
    // A raised or sunken box: light on the top and left edges, shade on the bottom and right.
    void bevel(int x1, int y1, int x2, int y2, uint8_t light, uint8_t face, uint8_t shade);
    void blit(const Canvas& src, int x, int y, bool transparent = true);
    Canvas mirrored() const;
    Canvas crop(int x, int y, int width, int height) const;
    // Paints `ink` on every empty pixel next (4-way) to a filled one.
    void outline(uint8_t ink);
    // Moves the picture down so that its lowest filled row is `row` (the ground line of a sprite).
    void stand_on(int row);
    int lowest_row() const;  // -1 when empty
};

// Brightness in [0, 1] of a rounded surface whose normal faces (nx, ny) on screen (|n| <= 1, the rest
// of it towards the viewer), lit from the top left with a little ambient light.
double light_of(double nx, double ny);

// ----- text ----------------------------------------------------------------------------------------------
// The house font: 5 x 7 capitals and digits. Returns 7 rows of 5 bits (bit 4 = leftmost), all 0 if unknown.
std::array<uint8_t, 7> glyph(char c);
// Big shaded capitals: each font cell scaled (sx, sy) with the corners cut, filled top to bottom from the
// ramp, lit edges on the top and left, dark edges bottom and right, outlined in `ink`, with a drop shadow.
struct BigText {
    int sx = 3, sy = 4, spacing = 2;
    Ramp ramp;
    uint8_t ink = pal::INK;
    uint8_t shadow = 0;  // 0: no drop shadow
    int width(const std::string& s) const;
    int height() const { return 7 * sy; }
    void draw(Canvas& c, int x, int y, const std::string& s) const;
};
void small_text(Canvas& c, int x, int y, const std::string& s, uint8_t color);

// ----- file writers -------------------------------------------------------------------------------------
void put_word(std::vector<uint8_t>& out, uint16_t v);
void append_image(std::vector<uint8_t>& out, const Canvas& c);  // the image layout
std::vector<uint8_t> encode_pcx(const Canvas& c, const Palette& pal6);  // version 5, 8-bit palette at the end
bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);  // says why on stderr if not

// ----- the recipes --------------------------------------------------------------------------------------
std::vector<Canvas> draw_player();          // 48
std::vector<Canvas> draw_misc();            // 18
std::vector<Canvas> draw_nakes();           // 117
std::vector<Canvas> draw_simmers();         // 16
std::vector<Canvas> draw_girls();           // 32
std::vector<Canvas> draw_digits();          // 10
Canvas draw_banner();                       // 115 x 48
Canvas draw_fire();                         // 320 x 200
Canvas draw_dash();                         // 320 x 200
Canvas draw_title();                        // 320 x 200
std::vector<Canvas> draw_tiles();           // 16 x 16 each, tile v-1 for cell value v
// The level from its text: 5000 cell values, or an empty vector and a message.
std::vector<uint8_t> read_level(const std::string& path, std::string& error);

// Shared by the recipes: an explosion of `frames` pictures of w x h around (cx, cy) on the ground line
// `ground`; the body (if given) bursts into pieces thrown towards `dir` (-1 left, +1 right).
std::vector<Canvas> explosion(int w, int h, double cx, double cy, int ground, int frames, int dir, uint32_t seed,
                              const Canvas* body);
// The player figure: yaw 0 right, 90 to the viewer, 180 left; phase of the walk in [0, 1).
Canvas player_figure(double yaw, double phase, bool walking, double scale, int w, int h, double cx, double oy);

// A nake drawn large, for the title.
Canvas big_nake(double yaw, double phase, double scale);

int build_all(const std::string& dir);
int write_banner_inc(const std::string& path);
// A square PNG, the player on a clear ground (.inc: its bytes); maskable: small enough for any shape a phone
// cuts the icon to (inside the middle circle of 80% of the side), on an opaque ground.
int write_icon(int size, const std::string& path, bool maskable = false);
// A picture of play (the game's 320 x 200 screenshot in PNG) as the page shows it, w x h.
int write_shot(const std::string& in, int w, int h, const std::string& out);
// The Windows icon file, 16 to 256 pixels; setup: with the setup program's mark.
int write_ico(const std::string& path, bool setup);
int export_file(const std::string& file, const std::string& dir, const std::string& palette);

}  // namespace art
