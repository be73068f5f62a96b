// What the SDL backend asks of the home it is built for. Each home answers in files of its own, which the
// build chooses at link time (CMakeLists.txt), never by an #if in the SDL backend's files:
//   the Linux desktop  desktop/ (a window's own), linux/ (X11's and ALSA's), posix/
//   Windows            desktop/, windows/
//   the page           web/ (the browser around the game), posix/
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio_device.h"
#include "platform/system.h"

struct SDL_Window;

namespace platform {

constexpr const char* window_title = "Zmarlo";

// The pictures (sdl_system.cpp, sdl_video.cpp).
// Where the pictures go when the home has a place of its own for them, in place of the window's renderer.
class PictureOutput {
public:
    virtual ~PictureOutput() = default;
    // Shows a source picture (w x h) whose rows first_row..last_row changed since it was last shown (none:
    // all of it again).
    virtual void present(const uint32_t* source, int w, int h, int first_row, int last_row) = 0;
    // True when it takes pixels as the bytes R, G, B, A (a canvas's image data), not as ARGB words.
    virtual bool takes_rgba() const = 0;
};
// Null: the window's renderer draws (desktop/desktop_window.cpp). web/page_canvas.cpp: the page's 2D canvas
// when the browser would draw WebGL on the CPU.
std::unique_ptr<PictureOutput> own_picture_output(ScaleMode mode);
// Notes the time of each new picture shown, for the measure of frame pacing (desktop/frame_times.cpp: a file
// named by ZMARLO_FRAME_TIMES; web/page_window.cpp: the page's record).
void note_frame_shown();
// The CPU time the whole process and the calling thread have taken, in seconds; negative when it cannot be
// told (linux/linux_cpu_time.cpp, windows/windows_cpu_time.cpp; a page cannot: web/page_cpu_time.cpp).
// What showing the pictures costs is measured with them (present_cost.h).
double process_cpu_seconds();
double thread_cpu_seconds();

// A note for the player (show_note, display.h): desktop/desktop_window.cpp puts it in the window's title and
// returns true, and the backend puts the usual title back a few seconds later; web/page_note.cpp leaves it to
// the page and returns false.
bool note_in_window(SDL_Window* window, const std::string& note);

// Keys and pads (sdl_events.cpp).
// The screenshot key: a file in the pictures folder (desktop/desktop_window.cpp), a download (web/page_window.cpp).
void give_screenshot();
// The full screen key: true when the home took it its own way (a page: the page's full screen, which its
// button also uses), false for the window's own (desktop/desktop_window.cpp, web/page_window.cpp).
bool home_toggles_fullscreen();
// True once the game may look for gamepads: always in a window; in a page once one has shown itself (the
// page listens for them only now and then until one does: web/page_window.cpp).
bool may_look_for_pads();

// The display lost under the game (linux/x11_display_watch.cpp: Xlib's errors for the window are watched
// from its opening to its normal close; windows/windows_window.cpp, web/page_window.cpp: nothing to watch).
// Once the display is gone nothing may call on it; a destroyed window is taken up at the next poll, ending
// the game through display_lost.
void watch_display(SDL_Window* window);
void unwatch_display();
bool display_gone_under();
void take_up_lost_display();

// The sound (sdl_audio.cpp): desktop/desktop_sound.cpp, web/page_sound.cpp.
// The home's own audio device in place of SDL's (null: SDL's): a page's sound through an audio worklet
// where the browser has one.
std::unique_ptr<AudioDevice> own_audio_device(AudioFill fill);
// The device's buffer asked for, in frames.
int sound_buffer_frames();
// Each buffer as it goes to the device (the page puts its sound to rest after a second of silence).
void sound_filled(const int16_t* samples, int frames);
// At the voice driver's order: wakes a sound put to rest; true when it was resting.
bool wake_sound();
// Quiets the audio library's own lines on standard error while SDL looks for a device
// (linux/alsa_messages.cpp; elsewhere there are none).
void quiet_audio_library();

}  // namespace platform
