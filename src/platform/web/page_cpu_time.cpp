// A page cannot tell what its tab takes of the CPU; its pictures go where it chooses (page_canvas.cpp), so
// the window's renderer is never measured for its cost there.
#include "platform/sdl/sdl_home.h"

namespace platform {

double process_cpu_seconds() { return -1; }
double thread_cpu_seconds() { return -1; }

}  // namespace platform
