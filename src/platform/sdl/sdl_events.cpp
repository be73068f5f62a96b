// The host's events: keys become set-1 bytes, window events redraw, a closed window ends the game.
#include <string>

#include "platform/display.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_system.h"
#include "platform/voice_internal.h"

namespace platform {

void SdlSystem::key_event(const SDL_KeyboardEvent& key) {
    const SDL_Scancode sc = key.keysym.scancode;
    if (sc < 0 || sc >= SDL_NUM_SCANCODES) return;
    const KeyCode pc = set1_key(sc);
    if (key.type == SDL_KEYDOWN) {
        const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
        if (pc.make && is_window_action(pc, alt, Action::fullscreen)) {
            if (!key.repeat) toggle_fullscreen();
            swallowed_[sc] = true;
            return;
        }
        // The screenshot key is the window's, never the game's.
        if (pc.make && is_window_action(pc, alt, Action::screenshot)) {
            if (!key.repeat) give_screenshot();
            swallowed_[sc] = true;
            return;
        }
        if (swallowed_[sc]) return;  // repeats of Alt+Enter
        // The player's keys: the game gets the key byte of the action the key was given to.
        const KeyCode code = bound_game_key(pc);
        // A held key repeats its make code, as the keyboard's typematic does.
        if (code.make) host_key_down(code.make, code.extended);
    } else {
        if (swallowed_[sc]) {
            swallowed_[sc] = false;
            return;
        }
        const KeyCode code = bound_game_key(pc);
        if (code.make) host_key_up(code.make, code.extended);
    }
}

void SdlSystem::pump_events() {
    if (display_gone_under()) {
        take_up_lost_display();
        return;
    }
    if (!sticks_started_ && may_look_for_pads()) start_sticks();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT: request_quit(); break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: key_event(event.key); break;
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        release_all_keys();
                        swallowed_.fill(false);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_RESTORED: redraw(); break;
                    default: break;
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                drop_texture();
                redraw();
                break;
            case SDL_AUDIODEVICEADDED:
            case SDL_AUDIODEVICEREMOVED:
                if (!event.adevice.iscapture) voice_device_changed(event.type == SDL_AUDIODEVICEADDED);
                break;
            case SDL_JOYDEVICEADDED: open_sticks(); break;
            case SDL_JOYDEVICEREMOVED:
                close_stick(event.jdevice.which);
                open_sticks();
                break;
            default: break;
        }
    }
    pad_keys();
    pick_up_note();
    // Keep the text cursor blinking while the game waits at a text screen.
    if (shown_ == Shown::text && cursor_x_ >= 0 && cursor_y_ >= 0) {
        const bool on = (SDL_GetTicks() / cursor_phase_ms) % 2 == 0;
        if (on != cursor_on_) {
            cursor_on_ = on;
            draw_text();
            present(text_pixels_.data(), text_w, text_h, 0, text_h - 1);
        }
    }
}

// A note for the player (F12's "saved") shows in the title for a few seconds; then the usual title is back.
void SdlSystem::pick_up_note() {
    constexpr Uint32 note_ms = 4000;
    const std::string note = detail::take_note();
    if (!note.empty() && note_in_window(window_, note)) {
        note_until_ = SDL_GetTicks() + note_ms;
        if (note_until_ == 0) note_until_ = 1;
    } else if (note_until_ != 0 && SDL_TICKS_PASSED(SDL_GetTicks(), note_until_)) {
        SDL_SetWindowTitle(window_, window_title);
        note_until_ = 0;
    }
}

}  // namespace platform
