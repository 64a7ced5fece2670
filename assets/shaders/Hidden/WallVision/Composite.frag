#version 330 core
// The wall-vision picture. Where a see-through object (_Silhouette: its view-space normal in rg,
// its depth in ba) lies behind an occluder (_Occluder, packed the same way) or behind anything
// nearer in the camera's own depth (_CameraDepthNormalsTexture), the camera's picture gets a
// tinted fill (colour x pattern x a ramp over how much the surface turns away) and a bright
// outline along the hidden shape's edge, lifted by the glow. Everything else is left as it is.
in vec2 v_uv;

uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform sampler2D _Silhouette;
uniform sampler2D _Occluder;
uniform sampler2D _PatternTex;
uniform float _PatternScale;
uniform float _PatternWeight;
uniform float _GlowStrength;
uniform float _Aspect;
uniform sampler2D _RampTex;
uniform sampler2D _CameraDepthNormalsTexture;

out vec4 frag_color;

const float kDepthBias = 0.0001;   // of the far distance: what counts as in front
const float kFillStrength = 0.45;  // the fill is a tint; the outline is drawn in full
const int kOutlinePixels = 2;

float decode_depth(vec2 enc) {
    return dot(enc, vec2(1.0, 1.0 / 255.0));
}

// Exact pixels (no filtering: packed depths must not be blended). Outside the image reads as empty.
vec4 fetch(sampler2D tex, ivec2 p) {
    ivec2 size = textureSize(tex, 0);
    if (p.x < 0 || p.y < 0 || p.x >= size.x || p.y >= size.y) return vec4(0.0);
    return texelFetch(tex, p, 0);
}

float covered(vec4 texel) {
    return step(0.00001, texel.a + texel.b);
}

// Whether the see-through object at p is hidden there.
float hidden_at(ivec2 p) {
    vec4 silhouette = fetch(_Silhouette, p);
    if (covered(silhouette) == 0.0) return 0.0;
    float depth = decode_depth(silhouette.ba);
    vec4 occluder = fetch(_Occluder, p);
    float behind_occluder = step(0.5, occluder.r) * step(decode_depth(occluder.ba) + kDepthBias, depth);
    vec4 scene = fetch(_CameraDepthNormalsTexture, ivec2(vec2(p) * vec2(textureSize(_CameraDepthNormalsTexture, 0)) /
                                                          vec2(textureSize(_Silhouette, 0))));
    float behind_scene = covered(scene) * step(decode_depth(scene.ba) + kDepthBias, depth);
    return max(behind_occluder, behind_scene);
}

void main() {
    vec4 picture = texture(_MainTex, v_uv);
    ivec2 p = ivec2(gl_FragCoord.xy);
    float hidden = hidden_at(p);
    if (hidden == 0.0) {
        frag_color = picture;
        return;
    }
    // The outline: hidden pixels with a pixel of open ground (not the object) within reach.
    float open = 0.0;
    for (int dy = -kOutlinePixels; dy <= kOutlinePixels; ++dy)
        for (int dx = -kOutlinePixels; dx <= kOutlinePixels; ++dx)
            open = max(open, 1.0 - covered(fetch(_Silhouette, p + ivec2(dx, dy))));

    vec4 silhouette = fetch(_Silhouette, p);
    vec2 nxy = silhouette.rg * 2.0 - 1.0;
    float facing = sqrt(max(0.0, 1.0 - dot(nxy, nxy)));
    vec3 ramp = texture(_RampTex, vec2(1.0 - facing, 0.5)).rgb;
    vec2 pattern_uv = v_uv * vec2(_Aspect, 1.0) * _PatternScale;
    float pattern = mix(1.0, texture(_PatternTex, pattern_uv).r, _PatternWeight);

    vec3 fill = _Color.rgb * ramp * pattern;
    vec3 outline = min(_Color.rgb * (1.0 + _GlowStrength), vec3(1.0));
    vec3 result = mix(picture.rgb, fill, kFillStrength * _Color.a);
    result = mix(result, outline, open * _Color.a);
    frag_color = vec4(result, picture.a);
}
