// `zmarlo-assets level check GMP [PICTURE.png]`: what a player would meet in a level, in words, and the
// whole level drawn with the ledges he cannot reach framed. Exit 0 when the level is fair, 1 when not (one
// line a problem), 2 when the file cannot be read as a level.
#pragma once

#include <string>

namespace art {
int check_level_command(const std::string& gmp, const std::string& picture);
}
