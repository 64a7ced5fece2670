// Every shader of the game also builds as OpenGL ES 3.0 (the phone target): the `#version 300 es`
// variant of each is compiled and linked in an ES 3.0 context on Mesa, with no window (SDL's
// offscreen driver on EGL). Skipped where no such context can be made.

#include <gtest/gtest.h>

#ifdef SI_DESKTOP_BUILD
#include <fstream>
#include <sstream>

#include "app/desktop/gl_program.h"
#include "app/desktop/glsl_variant.h"
#include "e2e/offscreen_gl_context.h"
#include "engine/render/shader.h"
#include "support/run_game.h"

namespace si {
namespace {

namespace fs = std::filesystem;

// Builds every shader pair from its source text in the assets folder: the names come from
// Shader::all_known and a short list of the renderer's own, slurp reads the files, gles_variant
// rewrites them and GlProgram compiles and links the result. EsContext supplies the context or
// skips the test. The GlesVariant tests check the text rewriting alone and need no context, so
// they run even where the builds are skipped.
std::string slurp(const fs::path& p) {
    // A file that cannot be opened gives an empty string and no error. The callers check for that.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class EsContext : public test::OffscreenGlContext {
protected:
    void SetUp() override {
        open_context({SDL_GL_CONTEXT_PROFILE_ES, 3, 0, 16, 16, "OpenGL ES 3.0"});
        // A skip inside open_context returns only from that function. Without this line the calls
        // below would ask for a version with no context present.
        if (IsSkipped()) return;
        // epoxy gives the version as ten times the major number plus the minor: 3.0 is 30, and a
        // newer ES 3.2 context, 32, passes too.
        if (epoxy_is_desktop_gl() || epoxy_gl_version() < 30)
            GTEST_SKIP() << "the context is not OpenGL ES 3.0";
    }
};

TEST_F(EsContext, EveryShaderBuildsAsItsEsVariant) {
    const fs::path assets = test::assets_dir();
    std::vector<std::pair<std::string, std::string>> sources;  // vertex, fragment file
    for (const Shader* s : Shader::all_known()) sources.emplace_back(s->vertex_file(), s->fragment_file());
    // The renderer's own.
    for (const char* own : {"gl/Error", "gl/Sky", "gl/ShadowDepth"})
        sources.emplace_back(std::string("shaders/") + own + ".vert",
                             std::string("shaders/") + own + ".frag");
    // Guards against a list that came out nearly empty: with three pairs added by hand, at least
    // eight must come from all_known.
    ASSERT_GT(sources.size(), 10u);
    for (const auto& [vertex, fragment] : sources) {
        const std::string vs = slurp(assets / vertex), fs_text = slurp(assets / fragment);
        ASSERT_FALSE(vs.empty()) << vertex;
        ASSERT_FALSE(fs_text.empty()) << fragment;
        std::string error;
        auto program = desktop::GlProgram::build(desktop::gles_variant(vs), desktop::gles_variant(fs_text),
                                                 vertex, &error);
        EXPECT_TRUE(program) << error;
        // The leaner copies the renderer builds for draws without a spot light, other lights or gloss.
        for (const std::vector<std::string_view>& skips :
             {std::vector<std::string_view>{"SI_NO_SPOT_LIGHT"},
              {"SI_NO_OTHER_LIGHTS"},
              {"SI_NO_HIGHLIGHT"},
              {"SI_NO_SPOT_LIGHT", "SI_NO_OTHER_LIGHTS", "SI_NO_HIGHLIGHT"}}) {
            // Only the first name of a set is looked for, and only in the fragment source. A
            // shader that never mentions it would give the same program again, so it is passed
            // over.
            if (fs_text.find(skips.front()) == std::string::npos) continue;
            auto lean =
                desktop::GlProgram::build(desktop::gles_variant(desktop::with_defines(vs, skips)),
                                          desktop::gles_variant(desktop::with_defines(fs_text, skips)),
                                          fragment + " without " + std::string(skips.back()), &error);
            EXPECT_TRUE(lean) << error;
        }
    }
}

TEST(GlesVariant, OnlyTheVersionLineChangesAndOtherSourcesStayAsTheyAre) {
    const std::string desktop = "#version 330 core\nin vec3 a;\nvoid main() {}\n";
    const std::string es = desktop::gles_variant(desktop);
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with the line.
    EXPECT_EQ(es.rfind("#version 300 es\n", 0), 0u);
    EXPECT_NE(es.find("precision highp float;"), std::string::npos);
    EXPECT_NE(es.find("\nin vec3 a;\nvoid main() {}\n"), std::string::npos);
    EXPECT_EQ(es.find("330"), std::string::npos);
    // A source of another version comes back untouched, without even the precision line.
    EXPECT_EQ(desktop::gles_variant("#version 140\nvoid main() {}"), "#version 140\nvoid main() {}");
}

TEST(GlesVariant, DefinesGoRightAfterTheVersionLineOrAtTheTopWithoutOne) {
    EXPECT_EQ(desktop::with_defines("#version 330 core\nvoid main() {}\n", {"A", "B"}),
              "#version 330 core\n#define A\n#define B\nvoid main() {}\n");
    // The version line has no line break of its own here. One must be added, or the define would
    // run on in the same line.
    EXPECT_EQ(desktop::with_defines("#version 330 core", {"A"}), "#version 330 core\n#define A\n");
    EXPECT_EQ(desktop::with_defines("void main() {}\n", {"A"}), "#define A\nvoid main() {}\n");
    EXPECT_EQ(desktop::with_defines("void main() {}\n", {}), "void main() {}\n");
}

}  // namespace
}  // namespace si
#endif
