#pragma once
// SDL events into the input model.
//  - Keyboard: the keys the game names (engine/input/keys.h), by physical position.
//  - Mouse: the pointer in drawable pixels with the origin at the bottom left; buttons 0 left,
//    1 right, 2 middle. The left button also drives touch 0 (began, moved, ended; the model makes
//    it stationary between moves), so screens made for touch play with a mouse.
//  - Touch screens: real fingers, numbered from 1 up (the lowest number free), so they never meet
//    the mouse's touch 0; SDL's mouse events made from touches are dropped.
//  - Game controllers, plugged in at any time: the left stick and the d-pad hold "Horizontal" and
//    "Vertical", the right stick "Mouse X" and "Mouse Y"; A is Jump and Submit, B is Cancel,
//    X and the right trigger Fire1, the left trigger Fire2, Y Fire3, Start and Back press Escape.
//  - The pointer lock and visibility the game asks for.

#include <SDL.h>

#include <array>
#include <map>
#include <string>

#include "engine/math/math.h"

namespace si {
class Input;
}

namespace si::desktop {

class SdlInput {
public:
    SdlInput(Input& input, SDL_Window* window);
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // One SDL event; returns whether it was input.
    bool handle(const SDL_Event& event);
    // After the frame's events: controller axes, cursor lock and visibility.
    void end_events();
    // Lets go of everything held (the window lost focus): keys and buttons go up.
    void release_all();

    int controller_count() const { return int(controllers_.size()); }

private:
    struct Pad {
        SDL_GameController* controller = nullptr;
    };
    Vec2 to_screen(int window_x, int window_y) const;
    Vec2 finger_to_screen(float x, float y) const;
    void set_button(const std::string& name, bool down);
    void poll_controllers();

    Input& input_;
    SDL_Window* window_;
    std::map<SDL_JoystickID, Pad> controllers_;
    std::map<SDL_FingerID, int> fingers_;  // SDL finger -> touch id
    bool mouse_touch_ = false;
    bool locked_ = false;
    bool visible_ = true;
    Vec2 locked_pointer_{0.0f};
    std::map<std::string, bool> pad_buttons_;  // as last fed
    std::map<std::string, float> pad_axes_;    // as last fed
    bool pad_escape_ = false;
    std::array<bool, 3> mouse_held_{};
    std::map<int, bool> keys_held_;  // by Key, from the keyboard
};

}  // namespace si::desktop
