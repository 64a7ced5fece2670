/*
 * Turns a pair of GLSL sources into a linked program and records the uniforms that survived
 * linking. Both stages are compiled and linked first; the active uniforms then go into a list,
 * which bind_material walks, and a map, which answers lookups by name. A GlProgram object is made
 * only after a successful link and owns its GL id until it is destroyed. A current GL context is
 * needed for building and for destruction.
 */
#include "app/desktop/gl_program.h"

namespace si::desktop {

namespace {

std::string shader_log(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating zero, which the loop below strips along with
    // trailing newlines. At least one byte is kept for an empty log.
    std::string log(size_t(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

// Returns 0 on failure with the shader already deleted, so the caller has only its other objects
// to release. error may be null.
GLuint compile(GLenum stage, const std::string& source, const std::string& name, std::string* error) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        if (error)
            *error =
                name + (stage == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") + ": " + shader_log(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

std::unique_ptr<GlProgram> GlProgram::build(const std::string& vertex_source,
                                            const std::string& fragment_source, const std::string& name,
                                            std::string* error) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex_source, name, error);
    if (!vs) return nullptr;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_source, name, error);
    if (!fs) {
        glDeleteShader(vs);
        return nullptr;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // The engine's shaders give their inputs explicit locations; these cover any that do not.
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_normal");
    glBindAttribLocation(program, 2, "a_uv");
    glBindAttribLocation(program, 3, "a_color");
    // Attribute bindings take effect at link time, so they must come before this call. Slots 0 to
    // 3 match the stream layout set up in GlRenderer::init.
    glLinkProgram(program);
    // Attached shaders are only marked for deletion here and go away with the program, so the
    // failure path below need not release them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(size_t(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
        if (error) *error = name + " (link): " + log;
        glDeleteProgram(program);
        return nullptr;
    }

    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<GlProgram> p(new GlProgram());
    p->id_ = program;
    p->name_ = name;
    GLint count = 0, max_length = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &max_length);
    std::string buffer(size_t(std::max(max_length, 1)), '\0');
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, GLuint(i), max_length, &length, &size, &type, buffer.data());
        std::string uniform_name(buffer.data(), size_t(length));
        // Arrays report "name[0]"; they are set through the base name.
        if (auto bracket = uniform_name.find('['); bracket != std::string::npos) uniform_name.resize(bracket);
        GLint location = glGetUniformLocation(program, uniform_name.c_str());
        // Members of uniform blocks, for one, are active but have no location, so glUniform could
        // not set them.
        if (location < 0) continue;
        p->uniforms_.push_back({uniform_name, type, location});
        p->by_name_.emplace(uniform_name, location);
    }
    return p;
}

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

// The map's std::less<> compares a string_view directly, so a lookup per draw builds no temporary
// string.
GLint GlProgram::location(std::string_view uniform) const {
    auto it = by_name_.find(uniform);
    return it == by_name_.end() ? -1 : it->second;
}

}  // namespace si::desktop
