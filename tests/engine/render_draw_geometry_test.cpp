// The geometry built for draw items without a mesh: 3D text placed by its anchor and alignment,
// line strips turned to the camera, particles back to front; and a TextMesh's placement reaching
// its draw item.

#include <gtest/gtest.h>

#include "engine/render/draw_geometry.h"
#include "engine/render/renderer.h"
#include "engine/scene/world.h"

namespace si {
namespace {

void expect_near(Vec3 got, Vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

// Two lines 20 font pixels apart, 40 and 20 pixels wide, one glyph 10 x 16 at the start of each;
// two units a line, so a tenth of a unit a pixel.
LaidOutText two_lines() {
    LaidOutText t;
    t.line_height = 20;
    t.lines.push_back({40, {{0, 0, 10, 16, {0.25f, 0.5f}, {0.75f, 1.0f}}}});
    t.lines.push_back({20, {{0, 0, 10, 16, {0.0f, 0.0f}, {0.5f, 0.5f}}}});
    return t;
}

struct TextCase {
    TextMeshAnchor anchor;
    TextMeshAlignment alignment;
    Vec2 first;   // top left corner of the first line's glyph, object units
    Vec2 second;  // of the second line's
};

class TextQuads : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextQuads, TheAnchorPlacesTheBlockAndTheAlignmentItsShorterLine) {
    const TextCase& c = GetParam();
    std::vector<StreamVertex> out;
    build_text_quads(two_lines(), 2.0f, c.anchor, c.alignment, out);
    ASSERT_EQ(out.size(), 12u) << "two triangles a glyph";
    // Each quad: bottom left, bottom right, top right, bottom left, top right, top left.
    expect_near(out[5].position, Vec3(c.first, 0), "first glyph, top left");
    expect_near(out[11].position, Vec3(c.second, 0), "second glyph, top left");
    expect_near(out[0].position, Vec3(c.first.x, c.first.y - 1.6f, 0),
                "first glyph, bottom left: 16 pixels down");
    expect_near(out[2].position, Vec3(c.first.x + 1.0f, c.first.y, 0),
                "first glyph, top right: 10 pixels on");
    for (const StreamVertex& v : out) {
        expect_near(v.normal, Vec3(0, 0, -1), "text faces -z");
        EXPECT_EQ(v.color.r, 1.0f);
        EXPECT_EQ(v.color.a, 1.0f);
    }
    // The atlas's top row at the quad's top.
    EXPECT_EQ(out[5].uv, Vec2(0.25f, 0.5f));
    EXPECT_EQ(out[0].uv, Vec2(0.25f, 1.0f));
    EXPECT_EQ(out[2].uv, Vec2(0.75f, 0.5f));
}

// The block is 4 x 4 units; the second line is 2 units wide and 2 below the first.
INSTANTIATE_TEST_SUITE_P(
    Render, TextQuads,
    ::testing::Values(TextCase{TextMeshAnchor::UpperLeft, TextMeshAlignment::Left, {0, 0}, {0, -2}},
                      TextCase{TextMeshAnchor::UpperCenter, TextMeshAlignment::Center, {-2, 0}, {-1, -2}},
                      TextCase{TextMeshAnchor::UpperRight, TextMeshAlignment::Right, {-4, 0}, {-2, -2}},
                      TextCase{TextMeshAnchor::MiddleLeft, TextMeshAlignment::Right, {0, 2}, {2, 0}},
                      TextCase{TextMeshAnchor::MiddleCenter, TextMeshAlignment::Center, {-2, 2}, {-1, 0}},
                      TextCase{TextMeshAnchor::MiddleRight, TextMeshAlignment::Left, {-4, 2}, {-4, 0}},
                      TextCase{TextMeshAnchor::LowerLeft, TextMeshAlignment::Center, {0, 4}, {1, 2}},
                      TextCase{TextMeshAnchor::LowerCenter, TextMeshAlignment::Right, {-2, 4}, {0, 2}},
                      TextCase{TextMeshAnchor::LowerRight, TextMeshAlignment::Left, {-4, 4}, {-4, 2}}));

TEST(TextQuads, NoLinesOrNoLineHeightGiveNothing) {
    std::vector<StreamVertex> out;
    build_text_quads(LaidOutText{}, 1.0f, TextMeshAnchor::MiddleCenter, TextMeshAlignment::Center, out);
    LaidOutText flat = two_lines();
    flat.line_height = 0;
    build_text_quads(flat, 1.0f, TextMeshAnchor::MiddleCenter, TextMeshAlignment::Center, out);
    EXPECT_TRUE(out.empty());
}

TEST(TextQuads, ATextMeshHandsItsAnchorAndAlignmentToItsDrawItem) {
    World w;
    auto& text = w.create_object("Countdown").add_component<TextMesh>();
    text.set_text("0:30");
    text.anchor = TextMeshAnchor::LowerRight;
    text.alignment = TextMeshAlignment::Center;
    DrawItem item;
    ASSERT_TRUE(text.build_draw(item));
    EXPECT_EQ(item.anchor, TextMeshAnchor::LowerRight);
    EXPECT_EQ(item.alignment, TextMeshAlignment::Center);
}

// A camera ten units back along -z, looking along +z.
Facing from_the_front() {
    Facing f;
    f.position = Vec3(0, 0, -10);
    return f;
}

TEST(LineStrip, EachSegmentIsTwoTrianglesAsWideAsAskedAndTurnedToTheCamera) {
    std::vector<StreamVertex> out;
    const Color red{1, 0, 0, 1};
    build_line_strip({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, 0.5f, red, from_the_front(), out);
    ASSERT_EQ(out.size(), 12u);
    for (const StreamVertex& v : out) {
        EXPECT_NEAR(std::abs(v.position.y), 0.25f, 1e-5f) << "half the width either side of the line";
        EXPECT_NEAR(v.position.z, 0.0f, 1e-5f) << "the strip lies across the view, not along it";
        EXPECT_LT(v.normal.z, -0.9f) << "it faces the camera";
        EXPECT_EQ(v.color.r, red.r);
        EXPECT_EQ(v.color.g, red.g);
    }
    // u along the whole strip: the middle point is a third of the way.
    EXPECT_NEAR(out[1].uv.x, 1.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(out[7].uv.x, 1.0f, 1e-5f);
    EXPECT_NEAR(out[0].uv.x, 0.0f, 1e-5f);

    std::vector<StreamVertex> none;
    build_line_strip({{0, 0, 0}}, 0.5f, red, from_the_front(), none);
    EXPECT_TRUE(none.empty()) << "one point makes no strip";
}

TEST(ParticleQuads, AreSquaresOfTheirSizeFacingTheCameraFarthestFirst) {
    std::vector<ParticleDraw> particles{
        {{0, 0, 0}, 1.0f, Color::white}, {{2, 0, 5}, 2.0f, Color::white}, {{-2, 0, -5}, 0.5f, Color::white}};
    std::vector<StreamVertex> out;
    build_particle_quads(particles, from_the_front(), out);
    ASSERT_EQ(out.size(), 18u);
    auto centre = [&](size_t quad) { return (out[quad * 6].position + out[quad * 6 + 2].position) * 0.5f; };
    expect_near(centre(0), Vec3(2, 0, 5), "the farthest first");
    expect_near(centre(1), Vec3(0, 0, 0), "then the middle one");
    expect_near(centre(2), Vec3(-2, 0, -5), "the nearest last");
    // The farthest is 2 across: from its bottom left to its top right.
    expect_near(out[2].position - out[0].position, Vec3(2, 2, 0), "its size");
    for (const StreamVertex& v : out) expect_near(v.normal, Vec3(0, 0, -1), "towards the camera");
}

}  // namespace
}  // namespace si
