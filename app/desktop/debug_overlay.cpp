/*
 * Keeps a rolling mean of recent frame times and shows it with the frame's drawing counts in a
 * small ImGui window. Times are recorded whether or not the overlay is visible, so the mean is
 * already filled when it is switched on.
 */
#include "app/desktop/debug_overlay.h"

#include <imgui.h>

namespace si::desktop {

void DebugOverlay::add_frame_time(double seconds) {
    // next_ is the slot to overwrite; once all 60 are filled it points at the oldest time.
    times_[size_t(next_)] = seconds;
    next_ = (next_ + 1) % int(times_.size());
    if (count_ < int(times_.size())) ++count_;
}

double DebugOverlay::average_frame_time() const {
    if (count_ == 0) return 0;
    double sum = 0;
    // Until the ring is full, the filled slots are exactly 0 to count_ - 1, so the unused zeros
    // never pull the mean down.
    for (int i = 0; i < count_; ++i) sum += times_[size_t(i)];
    return sum / count_;
}

void DebugOverlay::draw(const Counts& c) const {
    if (!visible_) return;
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.75f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
    if (ImGui::Begin("##debug_overlay", nullptr, flags)) {
        double ms = average_frame_time() * 1000.0;
        // The rate comes from the mean time: 0.020 s gives 20.00 ms and 50 fps. Before the first
        // recorded frame ms is 0, and the test avoids dividing by it.
        ImGui::Text("frame %.2f ms (%.0f fps)", ms, ms > 0 ? 1000.0 / ms : 0.0);
        ImGui::Text("game step %.2f ms", c.game_dt * 1000.0);
        ImGui::Text("camera passes %d, blits %d", c.render.camera_passes, c.render.blits);
        ImGui::Text("draw calls %d, items %d, triangles %lld", c.render.draw_calls, c.render.items,
                    static_cast<long long>(c.render.triangles));
        ImGui::Text("UI items %d, GUI commands %d", c.ui_items, c.gui_commands);
        ImGui::Text("screen %d x %d", c.screen_width, c.screen_height);
    }
    // ImGui requires End for every Begin, even when Begin returned false, so this stays outside
    // the if.
    ImGui::End();
}

}  // namespace si::desktop
