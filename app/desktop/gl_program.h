#pragma once
// A linked GLSL program and what it reads: its active uniforms by name, so a draw sets only the
// values a shader really uses and material properties reach it by their own names.

#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace si::desktop {

class GlProgram {
public:
    struct Uniform {
        std::string name;
        GLenum type = 0;
        GLint location = -1;
    };

    // Compiles and links; nullptr and the compiler's log (prefixed by `name`) in *error on failure.
    static std::unique_ptr<GlProgram> build(const std::string& vertex_source,
                                            const std::string& fragment_source, const std::string& name,
                                            std::string* error);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    GLuint id() const { return id_; }
    const std::string& name() const { return name_; }
    // -1 when the program does not read it.
    GLint location(std::string_view uniform) const;
    bool reads(std::string_view uniform) const { return location(uniform) >= 0; }
    const std::vector<Uniform>& uniforms() const { return uniforms_; }

private:
    GlProgram() = default;
    GLuint id_ = 0;
    std::string name_;
    std::vector<Uniform> uniforms_;
    std::map<std::string, GLint, std::less<>> by_name_;
};

}  // namespace si::desktop
