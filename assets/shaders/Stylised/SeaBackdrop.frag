#version 330 core
// Calm sea in the evening: _Color close by, turning into _HorizonColor towards the horizon over
// _FogDistance metres, with the sun's road of glitter (_SunColor) on broken ripples towards the
// sun, which stands in the direction _SunDirection.xz from the camera.
in vec3 v_world;

uniform vec3 u_camera_position;
uniform vec4 _Color;
uniform vec4 _HorizonColor;
uniform vec4 _SunColor;
uniform vec4 _SunDirection;
uniform float _FogDistance;

out vec4 frag_color;

void main() {
    vec2 along = v_world.xz - u_camera_position.xz;
    float dist = length(along);
    float far = smoothstep(0.0, max(_FogDistance, 1.0), dist);
    vec3 sea = mix(_Color.rgb, _HorizonColor.rgb, pow(far, 0.7));

    // Ripples: long crests across the view, broken up along them.
    float crest = sin(v_world.z * 0.55 + sin(v_world.x * 0.21) * 2.2) * sin(v_world.x * 0.13 + v_world.z * 0.07);
    float ripple = smoothstep(0.35, 0.9, crest);
    vec2 sun = normalize(_SunDirection.xz + vec2(1e-6));
    float off_road = abs(dot(normalize(along + vec2(1e-6)), vec2(-sun.y, sun.x)));
    float road = exp(-off_road * off_road / 0.004) * (0.1 + 0.9 * far);
    sea += _SunColor.rgb * ripple * road * 1.4;
    sea += _SunColor.rgb * 0.12 * ripple * far;
    frag_color = vec4(sea, 1.0);
}
