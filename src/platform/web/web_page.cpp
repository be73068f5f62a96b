// The page's side of the game in a browser: a screenshot becomes a download, since a page has no
// pictures folder to write to.
#include "platform/web/web_page.h"

#include <emscripten.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/keys.h"
#include "platform/platform.h"

namespace platform {

namespace {

// Hands the file at `path` in the program's memory file system to the browser as a download named `name`.
EM_JS(void, download_file, (const char* path, const char* name), {
    const file = UTF8ToString(path);
    const bytes = FS.readFile(file);
    FS.unlink(file);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'image/png'}));
    link.download = UTF8ToString(name);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
});

}  // namespace

void offer_screenshot_download() {
    if (video_mode() != mode_13h) return;  // the text screens are not pictures
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char name[40];
    std::strftime(name, sizeof name, "zmarlo-%Y%m%d-%H%M%S.png", &local);
    const std::string path = std::string("/tmp/") + name;
    if (!save_screenshot(path)) {
        std::fprintf(stderr, "zmarlo: cannot make the screenshot\n");
        return;
    }
    download_file(path.c_str(), name);
    std::printf("Screenshot offered as %s\n", name);
    std::fflush(stdout);
}

}  // namespace platform

// For the page's touch controls: a tap goes on from a text screen, as a key does, but means nothing over the
// picture in play.
extern "C" EMSCRIPTEN_KEEPALIVE int zm_text_screen_shown() {
    return platform::video_mode() != platform::mode_13h;
}

// The page's touch controls press the game's own keys, not the host's: each gives the set-1 make code of its
// key (extended for a grey key), down at a press and at each repeat, up when let go, and joins the road of
// the keyboard's keys where the host's key has already become the game's.
extern "C" EMSCRIPTEN_KEEPALIVE void zm_touch_key(int make, int extended, int down) {
    const auto code = static_cast<uint8_t>(make & 0x7F);
    if (down) {
        platform::host_key_down(code, extended != 0);
    } else {
        platform::host_key_up(code, extended != 0);
    }
}

// The touch controls' screenshot button, as the screenshot key does.
extern "C" EMSCRIPTEN_KEEPALIVE void zm_touch_screenshot() { platform::offer_screenshot_download(); }
