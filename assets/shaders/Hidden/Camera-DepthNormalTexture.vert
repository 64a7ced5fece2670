#version 330 core
// View-space normal and depth of what is drawn.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;

uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_projection;

out vec3 v_view_normal;
out float v_view_depth;

void main() {
    vec4 view_pos = u_view * u_model * vec4(a_position, 1.0);
    v_view_normal = mat3(transpose(inverse(u_view * u_model))) * a_normal;
    v_view_depth = -view_pos.z;
    gl_Position = u_projection * view_pos;
}
