#version 330 core
// The sun's shadow map: only depth, seen from the sun. Instanced copies as in Standard.vert.
layout(location = 0) in vec3 a_position;
layout(location = 4) in vec4 a_instance0;
layout(location = 5) in vec4 a_instance1;
layout(location = 6) in vec4 a_instance2;
layout(location = 7) in vec4 a_instance3;

uniform mat4 u_model;
uniform mat4 u_light_view_projection;

void main() {
    // Matrix times vector only (see Standard.vert).
    mat4 copy = mat4(a_instance0, a_instance1, a_instance2, a_instance3);
    gl_Position = u_light_view_projection * (u_model * (copy * vec4(a_position, 1.0)));
}
