#version 330 core
// A camera's sky background: one full-screen quad at the far plane.
layout(location = 0) in vec3 a_position;

out vec2 v_clip;

void main() {
    v_clip = a_position.xy;
    gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
