#version 330 core
// The wall-vision picture: where a see-through object (_Silhouette) is hidden behind an occluder
// (_Occluder, or nearer scene depth), paint it with the colour, a screen-space pattern, a glow
// along its outline and a colour ramp over its depth; elsewhere the camera's picture is left as it is.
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

uniform vec2 u_texel;  // 1 / the picture's size in pixels

out vec4 frag_color;

float decode_depth(vec2 enc) {
    return dot(enc, vec2(1.0, 1.0 / 255.0));
}

float coverage(vec2 uv) {
    return step(0.001, texture(_Silhouette, uv).a + texture(_Silhouette, uv).b);
}

void main() {
    vec4 scene = texture(_MainTex, v_uv);
    vec4 silhouette = texture(_Silhouette, v_uv);
    float inside = coverage(v_uv);
    // Outline: the object's edge is where a neighbour pixel is not covered.
    float around = coverage(v_uv + vec2(u_texel.x, 0.0)) + coverage(v_uv - vec2(u_texel.x, 0.0)) +
                   coverage(v_uv + vec2(0.0, u_texel.y)) + coverage(v_uv - vec2(0.0, u_texel.y));
    float edge = inside * (1.0 - around / 4.0);

    float object_depth = decode_depth(silhouette.ba);
    float scene_depth = decode_depth(texture(_CameraDepthNormalsTexture, v_uv).ba);
    float occluded = max(texture(_Occluder, v_uv).r, step(scene_depth + 0.002, object_depth));
    float hidden = inside * occluded;

    vec2 pattern_uv = v_uv * vec2(_Aspect, 1.0) * _PatternScale;
    float pattern = mix(1.0, texture(_PatternTex, pattern_uv).r, _PatternWeight);
    vec3 ramp = texture(_RampTex, vec2(clamp(object_depth, 0.0, 1.0), 0.5)).rgb;
    vec3 paint = _Color.rgb * ramp * pattern + _Color.rgb * edge * _GlowStrength;
    frag_color = vec4(mix(scene.rgb, paint, hidden * _Color.a), scene.a);
}
