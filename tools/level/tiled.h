// `level export` and `level import`: the level to a Tiled map and back.
#pragma once

#include <string>

namespace art {

// Layer data encodings `level export` can write (Tiled keeps the one it reads when it saves).
enum class LayerEncoding { csv, base64, zlib, gzip };

int level_export(const std::string& gmp, const std::string& dir, const std::string& palette, LayerEncoding encoding);
int level_import(const std::string& map, const std::string& out, const std::string& palette);

}  // namespace art
