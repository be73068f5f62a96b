// A desktop's disk keeps the player's files as they are written.
#include "platform/storage.h"

namespace platform {

void keep_written_files() {}
void setup_left_for_play() {}

}  // namespace platform
