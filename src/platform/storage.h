// The player's files the game has written (its settings), kept by the home: a desktop's disk keeps them as
// written (desktop/desktop_files.cpp); a page copies its settings folder into the browser's storage, which
// is what outlives the page (web/page_storage.cpp).
#pragma once

namespace platform {

// After a file of the player's has been written whole.
void keep_written_files();
// The setup screen was left for play: a page's address no longer asks for it, so a reload plays.
void setup_left_for_play();

}  // namespace platform
