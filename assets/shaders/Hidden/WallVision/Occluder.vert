#version 330 core
// Occluders: their view-space depth goes to the fragment shader.
layout(location = 0) in vec3 a_position;

uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_projection;

out float v_view_depth;

void main() {
    vec4 view_pos = u_view * u_model * vec4(a_position, 1.0);
    v_view_depth = -view_pos.z;
    gl_Position = u_projection * view_pos;
}
