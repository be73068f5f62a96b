// A page's files live in memory; its settings folder is the browser's storage (IndexedDB) mounted, which a
// write reaches only when the page copies the folder into it (index.html mounts it, bridge.js copies).
#include "platform/storage.h"
#include "platform/web/page_bridge.h"

namespace platform {

void keep_written_files() { page::keep_settings(); }
void setup_left_for_play() { page::setup_left(); }

}  // namespace platform
