// MISCFUNC: the small helpers of the game: point-in-box, value-in-range and the zero-padded number text.
#pragma once

#include <cstdint>
#include <string>

namespace miscfunc {

// True when X1 <= X <= X2 and Y1 <= Y <= Y2 (signed, edges included); a box with X1 > X2 or Y1 > Y2 holds
// no point.
constexpr bool RANGE(int16_t X, int16_t Y, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2) {
    return X1 <= X && X <= X2 && Y1 <= Y && Y <= Y2;
}

// True when X1 <= X <= X2 (signed, both ends included).
constexpr bool BETWEEN(int16_t X, int16_t X1, int16_t X2) { return X1 <= X && X <= X2; }

// The decimal text of I with "0" put in front until it is W characters long; a longer text stays whole.
// The zeros go in front of a minus sign: LZ(-5, 3) is "0-5".
std::string LZ(int32_t I, int32_t W);

}  // namespace miscfunc

namespace game {
using miscfunc::BETWEEN;
using miscfunc::LZ;
using miscfunc::RANGE;
}  // namespace game
