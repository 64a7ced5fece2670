#pragma once
// What the UI draws (Image, Text) is a Graphic: a colour, a raycast flag, and a renderer alpha that
// fades on its own, apart from the colour.
//
// Drawn alpha = color.a x renderer alpha. Game code sets color as it likes; cross_fade_alpha and
// set_drawn_alpha move only the renderer alpha, so a fade and a colour change never fight.

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/ui/rect.h"

namespace si {

enum class UiDrawKind { Image, Text };
SI_ENUM_NAMES(UiDrawKind, "Image", "Text")

class Graphic : public Component {
public:
    static constexpr const char* kTypeName = "Graphic";

    Color color = Color::white;
    // Whether a press on it stops here (on by default for images, off for texts). An invisible
    // (alpha 0) graphic still blocks while this is set: a full-screen fader that should let
    // presses through needs it off.
    bool raycast_target = true;

    static void describe(TypeBuilder<Graphic>& t);

    virtual UiDrawKind draw_kind() const = 0;

    float renderer_alpha() const { return renderer_alpha_; }
    float drawn_alpha() const { return color.a * renderer_alpha_; }
    Color drawn_color() const { return {color.r, color.g, color.b, drawn_alpha()}; }

    // Sets the renderer alpha at once and ends a running cross-fade.
    void set_drawn_alpha(float alpha);
    // Moves the renderer alpha linearly from where it is now to target_alpha over duration
    // seconds: scaled time (it stands still at time scale 0) unless ignore_time_scale. The frame
    // that starts a fade moves it by that frame's time when it is started before the UI's
    // animation step (from input, first-frame, every-frame or routine code). A duration of 0 or
    // less sets the alpha at once, and so does a fade started on a graphic that is inactive or
    // disabled (nothing would move it). Starting a fade replaces a running one. Deactivating or
    // disabling the graphic ends the fade where it stands.
    void cross_fade_alpha(float target_alpha, float duration, bool ignore_time_scale);
    bool cross_fading() const { return fade_.running; }

    // The rectangle on screen (see RectTransform::screen_rect).
    Rect screen_rect() const;

    void on_disabled() override;

    // Called by the UI system's animation step.
    void advance_fade(double scaled_dt, double unscaled_dt);

private:
    struct Fade {
        bool running = false;
        bool unscaled = false;
        float from = 1.0f;
        float to = 1.0f;
        double duration = 0;
        double elapsed = 0;
    };
    // The "alpha" trace event: the drawn alpha, when set directly and when a cross-fade ends.
    void trace_alpha() const;
    float renderer_alpha_ = 1.0f;
    Fade fade_;
};

}  // namespace si
