// The level's creatures: nakes (hunched purple lizards with glowing eyes), simmers (one-eyed green slime)
// and girls (golden hair, pink dress).
#include <cmath>

#include "art/puppet.h"
#include "kit/tool_common.h"

namespace art {

namespace {

// ----- nakes: 24 x 28, floor at row 28, body over columns 4..16 --------------------------------------
constexpr int NW = 24, NH = 28;
// Horizontal centre handed to the puppet for the normal frames, and reused by draw_nakes as the
// explosion's centre column.
constexpr double NCX = 10.5;

// Draws one nake pose. Phase runs 0..1 over one stride and feeds every sine below. When walking is
// false, bob, sway, swing and lift are all zero, so the phase has no effect. The default size and
// centre fit the 24 x 28 bank frame, and big_nake overrides them.
Canvas nake(double yaw, double phase, bool walking, double scale = 1, double cx = NCX, int w = NW, int h = NH) {
    using namespace pal;
    Puppet p;
    p.cx = cx;
    p.yaw = yaw;
    p.scale = scale;
    const double ph = phase * 2 * M_PI;
    // The absolute sine makes the body bob twice per stride. It is 0 at phases 0 and 0.5 and peaks
    // at 0.6 at phases 0.25 and 0.75.
    const double bob = walking ? std::abs(std::sin(ph)) * 0.6 : 0;
    // tail, swaying as it walks
    const double sway = walking ? std::sin(ph) * 0.8 : 0;
    // The tail root rides the bob while both tail segments take the side sway. The tip sways 1.6
    // times as far, up to 1.28, so the tail bends.
    p.capsule(p.at(-3.0, 0, 18.5 + bob), p.at(-6.5, sway, 21.5), 2.1, PURPLE, -0.1);
    p.capsule(p.at(-6.5, sway, 21.5), p.at(-9.6, sway * 1.6, 24.4), 1.3, PURPLE, -0.1);
    // legs: bent backwards like a bird's
    for (int side = -1; side <= 1; side += 2) {
        // The +1 leg runs half a cycle behind the -1 leg, so the legs alternate.
        const double lp = ph + (side > 0 ? M_PI : 0);
        const double swing = walking ? std::sin(lp) : 0;
        // Only the half of the cycle with a positive cosine lifts the foot. At phase 0 the -1 leg
        // has lift 2.0 while the +1 leg, with cos(pi) = -1, stays at 0.
        const double lift = walking ? std::max(0.0, std::cos(lp)) * 2.0 : 0;
        const double sd = side * 2.2;
        const auto hip = p.at(-0.8, sd, 18.5 + bob);
        const auto knee = p.at(1.6 + swing * 2.0, sd, 21.8 - lift * 0.4);
        const auto ankle = p.at(-0.6 + swing * 3.5, sd, 24.8 - lift);
        const auto toe = p.at(1.8 + swing * 3.8, sd, 26.9 - lift);
        p.capsule(hip, knee, 2.0, PURPLE, -0.05);
        p.capsule(knee, ankle, 1.3, PURPLE, -0.1);
        p.capsule(ankle, toe, 1.0, PURPLE, -0.1);
        p.ellipse(toe, 0.9, 0.8, GREY, 0.3, 0.2);
    }
    // hunched body and pale belly
    p.capsule(p.at(-2.0, 0, 17.0 + bob), p.at(2.2, 0, 12.2 + bob), 4.6, PURPLE, 0.05);
    p.ellipse(p.at(2.6, 0, 15.5 + bob), 2.4, 3.4, PINK, -0.05, 2.2);
    // short arms with claws
    for (int side = -1; side <= 1; side += 2) {
        // The negated sine makes each arm swing against the leg on its own side.
        const double swing = walking ? -std::sin(ph + (side > 0 ? M_PI : 0)) : 0;
        const auto sh = p.at(2.0, side * 3.4, 12.5 + bob);
        const auto ha = p.at(5.2 + swing * 1.4, side * 3.0, 16.2 + bob);
        p.capsule(sh, ha, 1.2, PURPLE, 0.0);
        p.ellipse(ha, 1.0, 1.0, GREY, 0.35, 0.3);
    }
    // spines down the back
    p.capsule(p.at(2.2, 0, 4.6 + bob), p.at(0.2, 0, 1.2 + bob), 0.8, RED, 0.2, -0.4);
    p.capsule(p.at(-0.5, 0, 8.8 + bob), p.at(-3.2, 0, 6.2 + bob), 0.9, RED, 0.2, -0.4);
    p.capsule(p.at(-3.0, 0, 13.0 + bob), p.at(-5.8, 0, 11.0 + bob), 0.9, RED, 0.2, -0.4);
    // the head thrust forward, snout and glowing eyes
    const auto head = p.at(4.6, 0, 7.2 + bob);
    p.ellipse(head, 4.0, 3.7, PURPLE, 0.12);
    p.capsule(p.at(6.0, 0, 8.8 + bob), p.at(8.6, 0, 9.6 + bob), 2.0, PURPLE, 0.08, 0.5);
    for (int side = -1; side <= 1; side += 2) {
        const auto eye = p.at(6.0, side * 1.7, 6.4 + bob);
        // The eye keeps its own projected position, but its depth is raised by 3.0 above the
        // point's.
        p.ellipse({eye.x, eye.y, eye.depth + 3.0}, 0.95, 0.9, GOLD, 0.6);
    }
    return p.render(w, h);
}

// ----- simmers: 20 x 23, floor at row 23 ----------------------------------------------------------------
Canvas simmer(double yaw) {
    using namespace pal;
    Puppet p;
    p.cx = 10;
    p.yaw = yaw;
    const auto mid = p.at(0, 0, 15.6);
    // The body ellipse takes the centre's x and y but a fixed depth of 0 rather than the projected
    // one. The skirt below it also fixes its row at 19.6.
    p.ellipse({mid.x, mid.y, 0}, 7.3, 6.6, GREEN, 0.05);
    p.ellipse({mid.x, 19.6, 0.1}, 8.4, 2.9, GREEN, -0.05);
    // drips on the flanks
    p.ellipse(p.at(-3.5, 5.2, 20.5), 1.4, 1.6, GREEN, -0.1, -1.0);
    p.ellipse(p.at(3.0, -5.4, 20.5), 1.4, 1.6, GREEN, -0.1, -1.0);
    // feeler with a glowing bud
    p.capsule(p.at(-1.0, 0, 10.5), p.at(-2.6, 0, 5.4), 0.8, GREEN, 0.1, -0.3);
    p.ellipse(p.at(-2.8, 0, 4.6), 1.3, 1.3, GOLD, 0.45, -0.3);
    // the one big eye on its front
    const auto eye = p.at(4.2, 0, 13.2);
    p.ellipse({eye.x, eye.y, eye.depth + 6}, 2.5, 2.6, GREY, 0.25);
    const auto pupil = p.at(5.4, 0, 13.6);
    p.ellipse({pupil.x, pupil.y, pupil.depth + 7}, 1.1, 1.3, RED, -0.6);
    Canvas c = p.render(20, 23);
    // Row 22 is the last row of the 23-row canvas.
    c.stand_on(22);
    return c;
}

// ----- girls: 20 x 32, floor at row 32 ------------------------------------------------------------------
Canvas girl(double yaw, double phase) {
    using namespace pal;
    Puppet p;
    p.cx = 10;
    p.yaw = yaw;
    // Girls are always walking, so the phase always moves the legs, arms, skirt and a bob of up to
    // 0.5.
    const double ph = phase * 2 * M_PI;
    const double bob = std::abs(std::sin(ph)) * 0.5;
    for (int side = -1; side <= 1; side += 2) {
        const double lp = ph + (side > 0 ? M_PI : 0);
        const double swing = std::sin(lp);
        const double lift = std::max(0.0, std::cos(lp)) * 1.8;
        const double sd = side * 1.4;
        const auto hip = p.at(0, sd, 21.0);
        const auto foot = p.at(swing * 4.0, sd, 29.8 - lift);
        p.capsule(hip, p.at(swing * 2.0 + 0.5, sd, 25.6 - lift * 0.4), 1.3, SKIN, 0.0);
        p.capsule(p.at(swing * 2.0 + 0.5, sd, 25.6 - lift * 0.4), foot, 1.15, SKIN, 0.0);
        p.capsule(p.at(swing * 4.0 - 0.3, sd, 30.0 - lift), p.at(swing * 4.0 + 1.5, sd, 30.2 - lift), 1.0, RED, 0.0, 0.3);
    }
    // long hair down the back
    p.capsule(p.at(-2.0, 0, 6.0 + bob), p.at(-2.8, 0, 15.0 + bob), 2.4, GOLD, 0.0, -1.5);
    // dress: bodice and a skirt that swings
    p.capsule(p.at(0, 0, 11.2 + bob), p.at(0, 0, 16.0 + bob), 2.6, PINK, 0.05);
    const auto hem = p.at(std::sin(ph) * 0.6, 0, 20.4 + bob);
    // The hem width pulses twice per stride, from 4.9 at phase 0 to 4.3 at phase 0.25.
    p.ellipse({hem.x, hem.y, 0.2}, 4.6 + std::cos(2 * ph) * 0.3, 3.0, PINK, 0.0);
    p.capsule(p.at(0, 0, 15.8 + bob), p.at(0, 0, 19.2 + bob), 3.3, PINK, 0.0);
    for (int side = -1; side <= 1; side += 2) {
        const double swing = -std::sin(ph + (side > 0 ? M_PI : 0));
        const auto sh = p.at(0, side * 2.8, 11.6 + bob);
        const auto ha = p.at(swing * 2.8, side * 3.2, 18.0 + bob);
        p.capsule(sh, ha, 1.05, SKIN, 0.05);
    }
    // head, face and fringe
    const auto head = p.at(0.5, 0, 6.6 + bob);
    p.ellipse(head, 3.2, 3.5, SKIN, 0.15);
    p.ellipse(p.at(-0.4, 0, 3.9 + bob), 3.3, 1.7, GOLD, 0.2, 1.0);
    p.ellipse(p.at(-1.9, 0, 6.6 + bob), 2.0, 3.0, GOLD, 0.1, 0.4);
    for (int side = -1; side <= 1; side += 2) {
        const auto eye = p.at(2.9, side * 1.1, 6.8 + bob);
        // Each eye is drawn only when its projected depth exceeds -0.5. The ellipse uses the
        // head's depth plus 3, not the eye's own.
        if (eye.depth > -0.5) p.ellipse({eye.x, eye.y, head.depth + 3.0}, 0.55, 0.6, SUIT, -0.4);
    }
    Canvas c = p.render(20, 32);
    c.stand_on(31);
    return c;
}

}  // namespace

// Builds the 117-frame nake bank. It holds 48 pose frames and a blank at 48, then four blocks of
// 17 that start at 49, 66, 83 and 100. Each block has 16 explosion frames and one blank.
std::vector<Canvas> draw_nakes() {
    std::vector<Canvas> bank;
    // Takes the canvas by value, sets its floor on row NH - 1 = 27 and returns the copy.
    auto grounded = [](Canvas c) {
        c.stand_on(NH - 1);
        return c;
    };
    for (int i = 0; i < 16; ++i) bank.push_back(grounded(nake(0, i / 16.0, true)));    // 0-15 right
    for (int i = 0; i < 16; ++i) bank.push_back(grounded(nake(180, i / 16.0, true)));  // 16-31 left
    // The yaw steps by 12 degrees, from 180 at frame 32 down to 0 at frame 47.
    for (int i = 0; i < 16; ++i) bank.push_back(grounded(nake(180 - i * 12.0, 0, false)));  // 32-47 turn
    bank.push_back(Canvas(NW, NH));  // 48: never shown
    // four explosion runs: (facing by the walking direction, pieces thrown away from the player)
    const struct {
        double yaw;
        int dir;
    } runs[4] = {{0, -1}, {0, 1}, {180, -1}, {180, 1}};
    for (int r = 0; r < 4; ++r) {
        const Canvas body = grounded(nake(runs[r].yaw, 0, false));
        // The explosion bursts at column 10.5, row 16.5. Its floor is row 28, so no piece or spark
        // lands at or below it. The dir of -1 or +1 sets which way chunks, sparks, smoke and
        // fireball drift. The seeds 1000, 1077, 1154 and 1231 give each run its own scatter.
        for (Canvas& c : explosion(NW, NH, NCX, 16.5, NH, 16, runs[r].dir, 1000u + 77u * r, &body)) bank.push_back(c);
        bank.push_back(Canvas(NW, NH));  // the 17th of the block: never shown
    }
    return bank;
}

Canvas big_nake(double yaw, double phase, double scale) {
    // Centre and size scale together. At scale 2 the frame is 48 x 56 with centre 24, and it
    // stands on row 55.
    Canvas c = nake(yaw, phase, true, scale, 12 * scale, int(24 * scale), int(28 * scale));
    c.stand_on(c.h - 1);
    return c;
}

std::vector<Canvas> draw_simmers() {
    std::vector<Canvas> bank;
    // Same 12-degree steps as the nake turn. Frame 0 has yaw 180 and frame 15 has yaw 0.
    for (int i = 0; i < 16; ++i) bank.push_back(simmer(180 - i * 12.0));  // 0 left .. 15 right
    return bank;
}

std::vector<Canvas> draw_girls() {
    std::vector<Canvas> bank;
    // Yaw 180 faces left, as in the nake banks. Phase i / 16 makes frames 0-15 one full stride
    // that loops.
    for (int i = 0; i < 16; ++i) bank.push_back(girl(180, i / 16.0));  // 0-15 walking left
    for (int i = 0; i < 16; ++i) bank.push_back(girl(0, i / 16.0));    // 16-31 walking right
    return bank;
}

}  // namespace art
