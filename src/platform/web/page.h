// What the page's files (web/) share: the game in a browser.
#pragma once

namespace platform {

// Called before the page gets its turn (null: nothing): only then can it show what it was given
// (page_canvas.cpp sets it, page_waits.cpp calls it).
void set_before_page_turn(void (*before)());
// The screenshot key in a browser: the picture as shown now, offered as a 320 x 200 PNG download.
void offer_screenshot_download();

}  // namespace platform
