// What the page around the game does for it in a browser (built only there).
#pragma once

namespace platform {

// The screenshot key in a browser: the picture as shown now, offered as a 320 x 200 PNG download.
void offer_screenshot_download();

}  // namespace platform
