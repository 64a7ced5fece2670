/*
 * Checks how shaders are looked up, how materials hold, copy and load their properties, and how
 * cameras and renderers are read from scene files. The file-based tests write small JSON and image
 * files into a temporary folder, load them through an AssetStore or a World's scene manager, and
 * compare the objects or the error text that comes back. The parameterised suites build on the
 * same fixtures and pair a faulty input with a fragment of the message it must produce. Scene
 * tests need the render component types registered before a scene is loaded, which their fixture
 * does.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/asset_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"
#include "support/run_game.h"

namespace si {
namespace {

namespace fs = std::filesystem;

using TempDir = test::TempFolder;

using test::read_file;

TEST(RenderShader, KnownNamesAreSupportedAndUnknownOnesWarnAndAreNot) {
    for (const char* name : {"Self-Illumin/Diffuse", "Hidden/Camera-DepthNormalTexture", "Standard",
                             "Unlit/Color", "Unlit/Texture"}) {
        const Shader* s = Shader::find(name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_TRUE(s->is_supported()) << name;
        EXPECT_EQ(s->name(), name);
        EXPECT_EQ(Shader::find(name), s) << "the same shader on every look-up";
    }
    LogCapture logs;
    // An unknown name still yields a shader object, so callers of find must ask is_supported
    // rather than test for null. find_known is the look-up that answers null for such a name.
    const Shader* missing = Shader::find("Legacy/Bumped Glow");
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->is_supported());
    EXPECT_EQ(Shader::find("Legacy/Bumped Glow"), missing);
    EXPECT_TRUE(logs.contains("shader \"Legacy/Bumped Glow\" is not known"));
    EXPECT_EQ(Shader::find_known("Legacy/Bumped Glow"), nullptr);
    EXPECT_EQ(Shader::find(""), nullptr);
}

// The GL front end compiles these files; a renamed file or a missing input shows here first.
TEST(RenderShader, EveryKnownShaderHasItsSourcesAndDeclaresItsInputs) {
    fs::path assets = SI_ASSETS_DIR;
    for (const Shader* s : Shader::all_known()) {
        fs::path vert = assets / s->vertex_file(), frag = assets / s->fragment_file();
        ASSERT_TRUE(fs::is_regular_file(vert)) << vert;
        ASSERT_TRUE(fs::is_regular_file(frag)) << frag;
        // Both stages are searched as one text because a property may be declared in either of
        // them. The match wants a space before the name and a semicolon right after it, so a
        // declaration such as "uniform vec4 _Color;" counts, but an array or one with an
        // initialiser would not.
        std::string source = read_file(vert) + read_file(frag);
        EXPECT_NE(read_file(vert).find("#version 330 core"), std::string::npos) << vert;
        EXPECT_NE(read_file(frag).find("#version 330 core"), std::string::npos) << frag;
        for (const std::string& p : s->properties())
            EXPECT_NE(source.find(" " + p + ";"), std::string::npos)
                << s->name() << " does not declare " << p;
    }
}

TEST(RenderMaterial, EveryMaterialOfTheGameLoads) {
    AssetStore store(SI_ASSETS_DIR);
    int n = 0;
    for (auto& entry : fs::directory_iterator(fs::path(SI_ASSETS_DIR) / "materials")) {
        if (entry.path().extension() != ".json") continue;
        std::string err;
        // The store takes paths relative to its root, while the directory iterator yields them
        // with the assets folder in front.
        auto m = store.get<Material>(fs::relative(entry.path(), SI_ASSETS_DIR).string(), &err);
        EXPECT_TRUE(m) << err;
        // EXPECT_TRUE above does not end the test, so a material that failed to load must be
        // skipped here. That way one run reports every broken file.
        if (m) {
            EXPECT_TRUE(m->shader() && m->shader()->is_supported()) << entry.path();
        }
        ++n;
    }
    // Without the count, an empty folder would let the loop pass without checking anything.
    EXPECT_GT(n, 0);
}

TEST(RenderMaterial, CopiesAreIndependentAndUnsetPropertiesReadAsNothing) {
    Material a(Shader::find_known("Self-Illumin/Diffuse"));
    EXPECT_EQ(a.color(), Color::white);
    a.set_color("_Emission", Color::red);
    a.set_float("_Illum", 0.5f);
    // The copy is taken after the values are set, so b starts with them. Later changes to b's
    // colour and shader must not reach a.
    Material b = a;
    b.set_color("_Emission", Color::blue);
    b.set_shader(Shader::find_known("Standard"));
    EXPECT_EQ(a.get_color("_Emission"), Color::red);
    EXPECT_EQ(a.shader()->name(), "Self-Illumin/Diffuse");
    // Values belong to the material and survive a change of shader: 0.5 was set under the first
    // shader and is still there under Standard.
    EXPECT_EQ(b.get_float("_Illum"), 0.5f);
    EXPECT_FALSE(a.has_color("_Tint"));
    // An unset property reads as a neutral value: clear, 0 or null. Since these are also legal
    // values, has_color is what tells unset from set.
    EXPECT_EQ(a.get_color("_Tint"), Color::clear);
    EXPECT_EQ(a.get_float("_Nope"), 0.0f);
    EXPECT_EQ(a.get_texture("_MainTex"), nullptr);
    // No queue was set on either material, so the numbers come from the shader: 2000 for this one
    // and 3000 for the transparent one.
    EXPECT_EQ(a.render_queue(), 2000);
    EXPECT_EQ(Material(Shader::find_known("Unlit/Transparent")).render_queue(), 3000);
}

TEST(RenderMaterial, ClipsAnimateTheRenderersOwnCopyAndOnlyPropertiesItHas) {
    World w;
    auto shared = std::make_shared<Material>(Shader::find_known("Self-Illumin/Diffuse"));
    auto& a = w.create_object("A").add_component<MeshRenderer>();
    auto& b = w.create_object("B").add_component<MeshRenderer>();
    a.set_shared_material(shared);
    b.set_shared_material(shared);
    AnimatedPropertySink& sink = a;  // what a clip's "material.<name>" curve talks to
    // The plain name "color" reaches the main colour, as color() shows below, while other
    // properties go by their shader names.
    EXPECT_TRUE(sink.set_animated_color("color", Color::red));
    EXPECT_TRUE(sink.set_animated_color("_Emission", Color::blue));  // the shader reads it
    EXPECT_TRUE(sink.set_animated_float("_Illum", 0.75f));
    // A property the material lacks is refused with false, and the has_float check below shows
    // that nothing was stored for it.
    EXPECT_FALSE(sink.set_animated_float("_Wobble", 1.0f));
    EXPECT_FALSE(sink.set_animated_color("_Tint", Color::green));
    EXPECT_EQ(a.drawn_material()->color(), Color::red);
    EXPECT_EQ(a.drawn_material()->get_color("_Emission"), Color::blue);
    EXPECT_EQ(a.drawn_material()->get_float("_Illum"), 0.75f);
    EXPECT_FALSE(a.drawn_material()->has_float("_Wobble"));
    // The first animated write gave a its own copy. Had it written to the shared material, b and
    // every other user of it would have turned red as well.
    EXPECT_EQ(b.drawn_material()->color(), Color::white);
    EXPECT_EQ(shared->color(), Color::white);
}

struct MaterialFiles : ::testing::Test {
    TempDir dir;
    // Members are initialised in the order they are declared, so dir must stay above store, whose
    // constructor needs the folder's path.
    AssetStore store{dir.path};
};

TEST_F(MaterialFiles, AFileGivesShaderColoursFloatsAndTextures) {
    // The explicit length of 24 is needed because the data contains zero bytes, at which a plain C
    // string would end. It is a PNG cut off after the width and height, so the sizes checked below
    // (0x40 = 64 by 0x20 = 32) can be read without any pixel data.
    dir.write("textures/pattern.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x40\0\0\0\x20", 24));
    dir.write("textures/minimap.json", R"({"width": 256, "height": 128, "depth": 16, "format": "ARGB32"})");
    dir.write("materials/wire.json", R"({
        "shader": "Self-Illumin/Diffuse", "color": [1, 0.5, 0], "colors": {"_Emission": "#FF000080"},
        "floats": {"_Illum": 0.25}, "render_queue": 2100,
        "textures": {"_MainTex": "textures/pattern.png", "_Map": "textures/minimap.json"}})");
    std::string err;
    auto m = store.get<Material>("materials/wire.json", &err);
    ASSERT_TRUE(m) << err;
    // The name is the file's name without folder and extension.
    EXPECT_EQ(m->name, "wire");
    EXPECT_EQ(m->shader(), Shader::find_known("Self-Illumin/Diffuse"));
    // The file gives three components, and the missing alpha becomes 1.
    EXPECT_EQ(m->color(), (Color{1, 0.5f, 0, 1}));
    // The last two hex digits are the alpha: 0x80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(m->get_color("_Emission").a, 128 / 255.f, 1e-6f);
    EXPECT_EQ(m->get_float("_Illum"), 0.25f);
    EXPECT_EQ(m->render_queue(), 2100);
    ASSERT_NE(m->main_texture(), nullptr);
    EXPECT_EQ(m->main_texture()->width(), 64);
    EXPECT_EQ(m->main_texture()->height(), 32);
    // The cast tells the two kinds of texture file apart: a JSON description gives a
    // RenderTexture, which the map needs in order to be drawn into.
    auto* map = dynamic_cast<const RenderTexture*>(m->get_texture("_Map"));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->width(), 256);
    EXPECT_EQ(map->depth(), 16);
    // The render texture file is one texture, whoever names it.
    auto again = store.get<RenderTextureAsset>("textures/minimap.json", &err);
    EXPECT_EQ(again->texture(), map);
}

// The text is the whole content of the material file; the message is a fragment that the error
// must contain.
struct BadMaterial {
    const char* text;
    const char* message;
};

// MaterialFiles is already a gtest Test, so the parameter comes in through WithParamInterface.
// TestWithParam would add a second Test base.
class BadMaterials : public MaterialFiles, public ::testing::WithParamInterface<BadMaterial> {};

TEST_P(BadMaterials, AreRefusedWithTheFileAndWhatIsWrong) {
    dir.write("materials/bad.json", GetParam().text);
    std::string err;
    EXPECT_FALSE(store.get<Material>("materials/bad.json", &err));
    // The error must name the file as well as the fault, since a material is often loaded on
    // behalf of something else.
    EXPECT_NE(err.find("bad.json"), std::string::npos) << err;
    EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
}

// The cases cover a missing required key, an unknown shader, a misspelt key, wrong value types
// inside nested objects, a texture that does not exist, a negative queue and a top level that is
// not an object. Messages are matched as fragments, which is why the list of known shaders may
// break off after its first name.
INSTANTIATE_TEST_SUITE_P(
    Render, BadMaterials,
    ::testing::Values(BadMaterial{R"({"color": [1, 1, 1]})", "a material needs a \"shader\""},
                      BadMaterial{R"({"shader": "Toon/Lit"})",
                                  "\"shader\": unknown shader \"Toon/Lit\" (known: \"Standard\""},
                      BadMaterial{R"({"shader": "Standard", "colour": [1, 1, 1]})", "unknown key \"colour\""},
                      BadMaterial{R"({"shader": "Standard", "colors": {"_Emission": "red"}})",
                                  "\"colors\": \"_Emission\": expected a colour"},
                      BadMaterial{R"({"shader": "Standard", "floats": {"_Illum": "high"}})",
                                  "\"floats\": \"_Illum\": expected number"},
                      BadMaterial{R"({"shader": "Standard", "textures": {"_MainTex": "textures/none.png"}})",
                                  "no such image file"},
                      BadMaterial{R"({"shader": "Standard", "render_queue": -4})",
                                  "\"render_queue\": expected a whole number"},
                      BadMaterial{R"([1, 2])", "expected a material object"}));

struct SceneData : ::testing::Test {
    TempDir dir;
    // Scene files name components by type, so the types must be registered before a load. SetUp
    // runs ahead of each test built on this fixture, the parameterised ones included.
    void SetUp() override { register_render_types(); }
};

TEST_F(SceneData, CamerasAndRenderersComeFromSceneFiles) {
    dir.write("textures/minimap.json", R"({"width": 200, "height": 200, "depth": 16})");
    dir.write("materials/blip.json", R"({"shader": "Unlit/Color", "color": "#00FF00"})");
    auto scene = dir.write("scenes/s.json", R"({"name": "S", "objects": [
      {"name": "MiniMapCamera", "position": [0, 50, 0], "rotation": [90, 0, 0], "components": [
        {"type": "Camera", "orthographic": true, "orthographic_size": 30, "culling_mask": ["Radar"],
         "clear_flags": "SolidColor", "background_color": [0, 0, 0, 0], "depth": -1,
         "target_texture": "textures/minimap.json", "depth_texture_mode": ["Depth", "DepthNormals"]}]},
      {"name": "Blip1", "layer": "Radar", "components": [
        {"type": "MeshRenderer", "mesh": "Sphere", "material": "materials/blip.json"}]},
      {"name": "Blip2", "layer": "Radar", "position": [5, 0, 0], "components": [
        {"type": "MeshRenderer", "mesh": "Sphere", "material": "materials/blip.json"}]},
      {"name": "Hidden", "layer": "Invisible", "components": [
        {"type": "MeshRenderer", "material": {"shader": "Standard", "color": [1, 0, 0]}}]},
      {"name": "Map", "components": [
        {"type": "MeshRenderer", "mesh": "Quad", "material": {"shader": "Unlit/Texture",
                                                             "textures": {"_MainTex": "textures/minimap.json"}}}]}
    ]})");
    WorldOptions opt;
    // Asset paths inside the scene, such as "materials/blip.json", are resolved against this
    // folder.
    opt.assets_dir = dir.path.string();
    World w(opt);
    std::vector<std::string> errors;
    ASSERT_TRUE(w.scenes().load_file_now(scene, 1, &errors)) << (errors.empty() ? "" : errors[0]);

    Camera* cam = w.find("MiniMapCamera")->get_component<Camera>();
    ASSERT_TRUE(cam);
    EXPECT_TRUE(cam->orthographic);
    EXPECT_EQ(cam->culling_mask, layer_mask({"Radar"}));
    EXPECT_EQ(cam->clear_flags, CameraClearFlags::SolidColor);
    EXPECT_EQ(cam->depth_texture_mode, DepthTextureMode::Depth | DepthTextureMode::DepthNormals);
    ASSERT_TRUE(cam->target_texture);
    // The width comes from the 200-pixel target texture, not from a window.
    EXPECT_EQ(cam->pixel_width(), 200);
    // The map quad shows the very texture the camera draws into.
    auto* map = w.find("Map")->get_component<MeshRenderer>();
    EXPECT_EQ(map->shared_material()->main_texture(), cam->target_texture);
    EXPECT_EQ(map->mesh(), primitive_mesh(PrimitiveType::Quad));

    // Both blips share the file's material until one is given its own.
    auto* b1 = w.find("Blip1")->get_component<MeshRenderer>();
    auto* b2 = w.find("Blip2")->get_component<MeshRenderer>();
    EXPECT_EQ(b1->shared_material(), b2->shared_material());
    // Calling material() gives b1 a copy of its own, which it then draws with. The shared one
    // stays green, both for b2 and as b1's shared_material.
    b1->material().set_color(Color::red);
    EXPECT_EQ(b1->drawn_material()->color(), Color::red);
    EXPECT_EQ(b2->drawn_material()->color(), (Color{0, 1, 0, 1}));
    EXPECT_EQ(b1->shared_material()->color(), (Color{0, 1, 0, 1}));

    // The passes are recorded while a frame runs, so a step must come before last_frame is read.
    w.step(1.0 / 60);
    const CameraPass* pass = w.system<RenderSystem>().last_frame().find_pass("MiniMapCamera");
    ASSERT_TRUE(pass);
    EXPECT_TRUE(pass->draws("Blip1") && pass->draws("Blip2"));
    // The camera's mask holds the Radar layer alone, and this object is on another one.
    EXPECT_FALSE(pass->draws("Hidden"));
    EXPECT_EQ(pass->find("Blip1")->material->color(), Color::red);
}

// The component is JSON text placed into a scene as the sole component of its object; the message
// is a fragment of the expected error.
struct BadField {
    const char* component;
    const char* message;
};

class BadRenderFields : public SceneData, public ::testing::WithParamInterface<BadField> {};

TEST_P(BadRenderFields, AreFaultsNamingTheObjectAndField) {
    // fmt reads single braces as placeholders, so the scene's own braces are doubled and the lone
    // {} takes the component. The inserted text is not parsed again and keeps its braces single.
    auto scene = dir.write("scenes/bad.json", fmt::format(R"({{"name": "Bad", "objects": [
        {{"name": "Thing", "components": [{}]}}]}})",
                                                          GetParam().component));
    WorldOptions opt;
    opt.assets_dir = dir.path.string();
    World w(opt);
    std::vector<std::string> errors;
    EXPECT_FALSE(w.scenes().load_file_now(scene, 1, &errors));
    // This has to be an ASSERT, because errors[0] is read next. It also pins that one fault yields
    // one error.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("object \"Thing\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(GetParam().message), std::string::npos) << errors[0];
}

// A valid layer stands beside the misspelt one, so the message must pick out the wrong entry. For
// an inline material the message leads from the field down to the key inside it.
INSTANTIATE_TEST_SUITE_P(
    Render, BadRenderFields,
    ::testing::Values(
        BadField{R"({"type": "Camera", "culling_mask": ["Radar", "Radr"]})",
                 "field \"culling_mask\": unknown layer \"Radr\""},
        BadField{R"({"type": "Camera", "target_texture": "textures/none.json"})", "field \"target_texture\""},
        BadField{R"({"type": "Camera", "clear_flags": "Sky"})",
                 "field \"clear_flags\": unknown value \"Sky\""},
        BadField{R"({"type": "Camera", "depth_texture_mode": "Normals"})",
                 "unknown depth texture mode \"Normals\""},
        BadField{R"({"type": "MeshRenderer", "mesh": "Torus"})", "field \"mesh\": unknown value \"Torus\""},
        BadField{R"({"type": "MeshRenderer", "material": {"shader": "Nope"}})",
                 "field \"material\": inline material: \"shader\": unknown shader \"Nope\""},
        BadField{R"({"type": "MeshRenderer", "material": "materials/none.json"})", "field \"material\""},
        BadField{R"({"type": "Light", "light_type": "Laser"})",
                 "field \"light_type\": unknown value \"Laser\""}));

}  // namespace
}  // namespace si
