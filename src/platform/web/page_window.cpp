// What a page does where a window on a desktop does otherwise: a screenshot becomes a download, since a page
// has no pictures folder to write to; gamepads are looked for once one has shown itself; and no display can
// go away under it.
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/sdl_home.h"
#include "platform/web/page.h"
#include "platform/web/page_bridge.h"

namespace platform {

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
    page::download_file(path.c_str(), name);
    std::printf("Screenshot offered as %s\n", name);
    std::fflush(stdout);
}

void give_screenshot() { offer_screenshot_download(); }

bool may_look_for_pads() { return page::pad_seen(); }

// The page's full screen holds its controls and corner buttons with the picture; its button and the key
// toggle the same one.
bool home_toggles_fullscreen() { return page::fullscreen(); }

void note_frame_shown() { page::note_frame(); }

void watch_display(SDL_Window*) {}
void unwatch_display() {}
bool display_gone_under() { return false; }
void take_up_lost_display() {}

}  // namespace platform
