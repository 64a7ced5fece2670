#version 330 core
// Walls and other occluders: r marks where one stands, ba holds its linear depth (0 at the camera,
// 1 at the far plane) as a 16-bit fraction, packed as the depth-and-normals texture packs it, so
// the composite counts an occluder only where it stands in front of a see-through object.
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
    frag_color = vec4(1.0, 1.0, encode_depth(v_view_depth / u_far_clip));
}
