// VGAKERN: sprite bank files, a plain run of images (word width, word height, pixels) to the end of file.
#include <algorithm>
#include <new>

#include "platform/platform.h"
#include "vgakern/vgakern.h"

namespace vgakern {

uint16_t VSPCNT = 0;

int16_t LOADVSP(std::string_view FN, std::span<PIMAGE> BUFF) {
    platform::File file;
    if (const int code = file.open(FN); code != 0) {
        VSPCNT = 0;
        return static_cast<int16_t>(code);
    }
    int code = 0;
    std::size_t d = 0;
    while (!file.eof()) {
        if (d == BUFF.size()) {
            // More records than the bank can take: the rest of the file stays unread.
            code = platform::dos::disk_read_error;
            break;
        }
        uint8_t hdr[4];
        code = file.read_exact(hdr, sizeof hdr);
        if (code != 0) break;  // the file ends inside a record header: no record for it
        const int16_t width = static_cast<int16_t>(hdr[0] | (hdr[1] << 8));
        const int16_t height = static_cast<int16_t>(hdr[2] | (hdr[3] << 8));
        // The block size is a word (16-bit wrap on purpose); a block always has room for its header, and
        // what a wrapped size leaves for pixels is all that is read.
        const uint16_t size = BUFFSIZE(width, height);
        const std::size_t pixels = size >= 4 ? size - 4u : 0u;
        PIMAGE image;
        try {
            image = std::make_unique<IMAGE>(std::vector<uint8_t>(4 + pixels, 0));
        } catch (const std::bad_alloc&) {
            platform::out_of_memory();
        }
        std::copy(hdr, hdr + 4, image->bytes.begin());
        std::size_t got = 0;
        code = file.read(image->pixels(), pixels, got);
        BUFF[d++] = std::move(image);
        if (code == 0 && got < pixels) code = platform::dos::disk_read_error;
        if (code != 0) break;  // cut short: the record is kept, the missing pixels are 0
    }
    file.close();
    VSPCNT = static_cast<uint16_t>(d);
    return static_cast<int16_t>(code);
}

}  // namespace vgakern
