// The UI theme's rules without a window: which images become panels and buttons, how a button's
// fill shows its state, which icons it draws, and which faces the fonts come from.
//
// Built only with the desktop front end (SI_DESKTOP_BUILD).

#ifdef SI_DESKTOP_BUILD

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>

#include "app/desktop/fonts.h"
#include "app/desktop/ui_theme.h"
#include "engine/scene/world.h"
#include "support/run_game.h"

namespace si {
namespace {

namespace theme = desktop::theme;

// Calls role_of on hand-built draw items without opening a window. The world exists only so that
// Panel has a child and Bar has none, since the role depends on that as well as on the item's own
// fields.
TEST(UiTheme, AnImageTakesItsRoleFromWhatItIsOnScreen) {
    World w;
    SceneObject& panel = w.create_object("Panel");
    w.create_object("Label", &panel);
    SceneObject& bar = w.create_object("Bar");
    const Vec2 screen(1280, 720);
    // Sets only the object and the rectangle. Each special case below then changes one more field,
    // so a different role can be put down to that field.
    auto item = [&](const SceneObject* o, Rect r) {
        UiDrawItem i;
        i.object = o;
        i.rect = r;
        return i;
    };
    struct Case {
        const char* what;
        UiDrawItem item;
        theme::Role role;
    };
    // Placed on the childless Bar, which is Plain without the flag, so is_button alone has to make
    // it a Button.
    UiDrawItem button = item(&bar, {100, 100, 200, 60});
    button.is_button = true;
    // Same object and rectangle as the Panel case in the table, as are the two items after it: the
    // sprite, the partial fill or the text kind must each be enough to turn Panel into Plain.
    UiDrawItem sprite = item(&panel, {100, 100, 400, 300});
    sprite.sprite = "icon:pause";
    UiDrawItem bar_half = item(&panel, {100, 100, 400, 300});
    bar_half.fill_amount = 0.5f;
    UiDrawItem text = item(&panel, {100, 100, 400, 300});
    text.kind = UiDrawKind::Text;
    const Case cases[] = {
        {"a button's image", button, theme::Role::Button},
        {"an image with children inside the screen", item(&panel, {100, 100, 400, 300}), theme::Role::Panel},
        {"one that fills the screen (a backdrop, a fader)", item(&panel, {0, 0, 1280, 720}),
         theme::Role::Plain},
        {"one without children (a bar, a picture)", item(&bar, {100, 100, 400, 300}), theme::Role::Plain},
        {"a sprite or an icon", sprite, theme::Role::Plain},
        {"a partly filled image", bar_half, theme::Role::Plain},
        {"a text", text, theme::Role::Plain},
    };
    for (const Case& c : cases) EXPECT_EQ(theme::role_of(c.item, screen), c.role) << c.what;
}

TEST(UiTheme, AButtonIsLighterUnderThePointerDarkerHeldAndFadedWhenItCannotBePressed) {
    const Color base{0.2f, 0.5f, 0.3f, 1};
    // Weighted brightness, so a state may shift the channels unevenly and still count as lighter
    // or darker. The base gives 0.06 + 0.295 + 0.033 = 0.388.
    auto luma = [](Color c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; };
    const Color normal = theme::button_fill(base, ButtonState::Normal);
    const Color hover = theme::button_fill(base, ButtonState::Highlighted);
    const Color pressed = theme::button_fill(base, ButtonState::Pressed);
    const Color disabled = theme::button_fill(base, ButtonState::Disabled);
    EXPECT_EQ(normal, base) << "the scene's colour is the fill";
    EXPECT_GT(luma(hover), luma(normal));
    EXPECT_LT(luma(pressed), luma(normal));
    // The base is opaque, so any alpha below 1 passes. Its green and red lie 0.3 apart, and the
    // disabled fill has to narrow that gap.
    EXPECT_LT(disabled.a, base.a);
    // Greyed: the channels come closer together.
    EXPECT_LT(std::abs(disabled.g - disabled.r), std::abs(base.g - base.r));
}

TEST(UiTheme, TheIconsAreDrawnFromGeometryAndAnUnknownOneIsRefused) {
    ImGui::CreateContext();
    // NewFrame needs a built font atlas and a valid display size, which a window backend would
    // normally supply.
    ImGui::GetIO().Fonts->Build();
    ImGui::GetIO().DisplaySize = ImVec2(1280, 720);
    ImGui::NewFrame();  // sets up the shared tables that draw lists use for curves
    for (const char* name : {"icon:pause", "icon:sound", "icon:sound_off", "icon:back"}) {
        ImDrawList list(ImGui::GetDrawListSharedData());
        list._ResetForNewFrame();  // as a frame starts it
        // Drawing needs a clip rectangle in force; this one comes from the shared data that
        // NewFrame has just filled.
        list.PushClipRectFullScreen();
        EXPECT_TRUE(theme::is_icon(name));
        EXPECT_TRUE(theme::draw_icon(list, name, ImVec2(0, 0), ImVec2(64, 64), Color::white)) << name;
        // An unrounded filled rectangle takes four vertices, so two of them would not be enough to
        // pass.
        EXPECT_GT(list.VtxBuffer.Size, 8) << name << " draws shapes";
        // Nothing outside its square.
        for (const ImDrawVert& v : list.VtxBuffer) {
            // Two pixels of slack on either side of the 64-pixel width leave room for the fringe
            // that antialiasing adds around a shape.
            EXPECT_GE(v.pos.x, -2.0f) << name;
            EXPECT_LE(v.pos.x, 66.0f) << name;
        }
    }
    ImDrawList list(ImGui::GetDrawListSharedData());
    list._ResetForNewFrame();
    list.PushClipRectFullScreen();
    // The list was just reset, so a vertex count of zero shows that the refusal came before
    // anything was drawn.
    EXPECT_FALSE(theme::draw_icon(list, "icon:spanner", ImVec2(0, 0), ImVec2(64, 64), Color::white));
    EXPECT_EQ(list.VtxBuffer.Size, 0);
    EXPECT_FALSE(theme::is_icon("buttons/pause.png"));
    ImGui::EndFrame();
    ImGui::DestroyContext();
}

TEST(UiFonts, TitlesAndBodyTextComeFromTheirOwnFaces) {
    const bool installed = std::filesystem::exists("/usr/share/fonts/truetype/lato/Lato-Regular.ttf") &&
                           std::filesystem::exists("/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf");
    // Skipping returns from the test, so it has to come before the context is created.
    if (!installed) GTEST_SKIP() << "fonts-lato and fonts-comfortaa are not installed (scripts/setup.sh)";
    ImGui::CreateContext();
    {
        // The inner block destroys the font set while the ImGui context still exists.
        desktop::FontSet fonts(test::assets_dir());
        ASSERT_TRUE(fonts.has_real_font());
        // As the OpenGL backend does before the first frame.
        ASSERT_TRUE(ImGui::GetIO().Fonts->Build()) << "the atlas takes both faces at every size";
        EXPECT_EQ(fonts.file_of(desktop::FontFace::Body).filename(), "Lato-Regular.ttf");
        EXPECT_EQ(fonts.file_of(desktop::FontFace::Title).filename(), "Comfortaa-Bold.ttf");
        // Both faces are asked for at the same size, so only the face can make the fonts differ.
        EXPECT_NE(fonts.font_for(54, desktop::FontFace::Title), fonts.font_for(54, desktop::FontFace::Body));
        // The font returned may be larger than the size asked for, but not smaller.
        EXPECT_GE(fonts.font_for(40, desktop::FontFace::Title)->FontSize, 40);
    }
    ImGui::DestroyContext();
}

}  // namespace
}  // namespace si

#endif
