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
uniform mat3 u_model_normals;     // u_model's normal matrix (its cofactors, signed by its handedness)
uniform mat4 u_view_projection;  // u_projection times u_view
uniform vec3 u_light_dir;  // towards the main light
uniform vec3 u_camera_position;
uniform float u_fog_density;
uniform mat4 u_shadow_matrix;  // world to the shadow map's [0, 1] cube

out vec3 v_normal;
#ifndef SI_NO_TEXTURE
out vec2 v_uv;
#endif
out vec4 v_color;
#if !defined(SI_NO_SPOT_LIGHT) || !defined(SI_NO_OTHER_LIGHTS)
out vec3 v_world;
#endif
out vec3 v_shadow;  // where the point is in the shadow map
out float v_fog;    // how much of the fog colour covers it

void main() {
    // Matrix times vector, never matrix times matrix: a software renderer runs this for every
    // vertex, so whatever is the same for the whole draw comes worked out in a uniform.
    mat4 copy = mat4(a_instance0, a_instance1, a_instance2, a_instance3);
    vec4 world = u_model * (copy * vec4(a_position, 1.0));
    // The inverse transpose up to scale (the fragment shader normalises): the copy's cofactors,
    // three cross products instead of an inverse, the sign kept for mirrored copies; the
    // object's own come with u_model (the cofactors of a product are the product of theirs).
    mat3 c = mat3(copy);
    mat3 cofactors = mat3(cross(c[1], c[2]), cross(c[2], c[0]), cross(c[0], c[1]));
    v_normal = u_model_normals * ((dot(c[0], cofactors[0]) < 0.0 ? -cofactors : cofactors) * a_normal);
#ifndef SI_NO_TEXTURE
    v_uv = a_uv;
#endif
    v_color = a_color;
#if !defined(SI_NO_SPOT_LIGHT) || !defined(SI_NO_OTHER_LIGHTS)
    v_world = world.xyz;
#endif
    // Shadow map coordinates and fog change slowly across a face (the map's projection is
    // affine), so they are worked out here, per vertex, and not for every pixel. The point is
    // pushed out a little along the side of the face the sun shines on, so a face does not shade
    // itself (the side a lit pixel's normal faces, front or back).
    vec3 n = normalize(v_normal);
    vec3 out_of_face = dot(n, u_light_dir) >= 0.0 ? n : -n;
    v_shadow = (u_shadow_matrix * vec4(world.xyz + out_of_face * 0.06, 1.0)).xyz;
    float fog_depth = length(world.xyz - u_camera_position) * u_fog_density;
    v_fog = u_fog_density > 0.0 ? 1.0 - exp(-fog_depth * fog_depth) : 0.0;
    gl_Position = u_view_projection * world;
}
