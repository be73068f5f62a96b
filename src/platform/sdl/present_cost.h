// What showing the pictures costs the CPU, measured over the first pictures of a run. A renderer whose
// pictures are drawn by the CPU (OpenGL or Direct3D without a graphics card, whatever it calls itself) costs
// several times what the game's own work does, and beside other work on the machine it cannot keep 35
// pictures a second; the window then draws with SDL's software renderer (sdl_video.cpp).
#pragma once

namespace platform {

// The CPU time taken while a number of pictures were shown, in seconds.
struct PresentCostSample {
    int pictures = 0;
    double process = 0;     // by the whole process: the game, the renderer's threads, the sound
    double game = 0;        // by the game's thread
    double presenting = 0;  // by the game's thread while it showed the pictures
};

// True when showing a picture costs more than a quarter of a frame at 35 a second and more than the game's
// own work for it: the renderer, not the game, is what is dear.
bool presenting_too_dear(const PresentCostSample& sample);

// Watches the pictures shown, one call before and one after each, until a verdict is reached.
class PresentCostWatch {
public:
    enum class Verdict { watching, cheap, too_dear };
    static constexpr int settle = 5;  // pictures first let by: textures made, shaders compiled, window mapped
    // Measured over this many pictures, or fewer (at least the least) once the time is up: a renderer slow
    // enough to show only a few pictures a second is found out as soon.
    static constexpr int measured = 60, least = 10;
    static constexpr double most_seconds = 2;

    bool watching() const { return verdict_ == Verdict::watching; }
    void stop() { verdict_ = Verdict::cheap; }
    void picture_begins();
    // True once: at the picture that finds showing them too dear.
    bool picture_ends();
    const PresentCostSample& sample() const { return sample_; }

private:
    Verdict verdict_ = Verdict::watching;
    int seen_ = 0;
    double process0_ = 0, game0_ = 0, began_ = 0, wall0_ = 0;
    PresentCostSample sample_;
};

}  // namespace platform
