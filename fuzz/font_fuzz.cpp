// Console fonts (PSF1 and PSF2, uncompressed) through the text console's parser.
#include <string_view>

#include "platform/sdl/console_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    platform::ConsoleFont font;
    platform::parse_console_font(std::string_view(reinterpret_cast<const char*>(data), size), font);
    return 0;
}
