// MISCFUNC: the zero-padded number text of the score.
#include "game/miscfunc.h"

#include <algorithm>

namespace miscfunc {

namespace {
constexpr int32_t max_text = 255;  // a text holds at most 255 characters
}

std::string LZ(int32_t I, int32_t W) {
    std::string s = std::to_string(I);
    const int32_t width = std::min(W, max_text);
    if (width > static_cast<int32_t>(s.size())) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
    return s;
}

}  // namespace miscfunc
