#version 330 core
// Packs the view-space normal into rg (0..1) and the linear depth (0 at the camera, 1 at the far
// plane) into ba as a 16-bit fraction; cleared pixels stay transparent black.
in vec3 v_view_normal;
in float v_view_depth;

uniform float u_far_clip;

out vec4 frag_color;

vec2 encode_depth(float d) {
    vec2 enc = vec2(1.0, 255.0) * clamp(d, 0.0, 0.99998);
    enc = fract(enc);
    enc.x -= enc.y / 255.0;
    return enc;
}

void main() {
    vec3 n = normalize(v_view_normal);
    frag_color = vec4(n.xy * 0.5 + 0.5, encode_depth(v_view_depth / u_far_clip));
}
