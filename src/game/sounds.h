// The game's four sound effects. Until voice output exists a sample is an object that plays nothing.
#pragma once

#include <array>
#include <memory>
#include <string>

namespace game {

enum SOUNDTYPE { SHOOT = 0, EXPLODE = 1, FRIED = 2, GIRL_HIT = 3 };
constexpr int SOUNDTYPE_COUNT = 4;

extern const std::array<std::string, SOUNDTYPE_COUNT> SNDNAME;  // "ghit.voc", "expl.voc", "fried.voc", "ric1.voc"
extern const std::string PATH;                                  // empty: the current directory

// Stands in for the expanded-memory sample until sound output is built.
class TEMSSOUND {
public:
    explicit TEMSSOUND(std::string FNAME) : FNAME_(std::move(FNAME)) {}
    virtual ~TEMSSOUND() = default;
    virtual void PLAY() { ++plays_; }
    int plays() const { return plays_; }  // how often the game asked for it (tests)

private:
    std::string FNAME_;
    int plays_ = 0;
};
using PEMSSOUND = std::unique_ptr<TEMSSOUND>;

extern std::array<PEMSSOUND, SOUNDTYPE_COUNT> SOUNDS;

// Plays a sample if it exists.
inline void PLAYSOUND(SOUNDTYPE which) {
    if (SOUNDS[which]) SOUNDS[which]->PLAY();
}

}  // namespace game
