#version 330 core
// Lit meshes: object space in, GL clip space out, with the world position, normal, uv and vertex
// colour passed on. Copies drawn instanced bring their own model matrix (a_instance0..3); a
// single draw leaves those at the identity and uses u_model.
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_instance0;
layout(location = 5) in vec4 a_instance1;
layout(location = 6) in vec4 a_instance2;
layout(location = 7) in vec4 a_instance3;

uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_projection;

out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_world;

void main() {
    // Matrix times vector, never matrix times matrix: a software renderer runs this for every
    // vertex, and nothing here is worked out once per draw for it.
    mat4 copy = mat4(a_instance0, a_instance1, a_instance2, a_instance3);
    vec4 world = u_model * (copy * vec4(a_position, 1.0));
    // The inverse transpose up to scale (the fragment shader normalises): the cofactors, three
    // cross products per vertex instead of a 4 x 4 inverse; the sign kept for mirrored copies.
    mat3 m = mat3(u_model) * mat3(copy);
    mat3 cofactors = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    v_normal = (dot(m[0], cofactors[0]) < 0.0 ? -cofactors : cofactors) * a_normal;
    v_uv = a_uv;
    v_color = a_color;
    v_world = world.xyz;
    gl_Position = u_projection * (u_view * world);
}
