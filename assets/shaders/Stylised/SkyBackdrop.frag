#version 330 core
// A painted evening sky on a backdrop quad. Up the quad (uv.y) it runs from the warm
// _HorizonColor at the horizon line (_Horizon, the part of the quad below it) to _Color overhead,
// with a glowing band over the horizon in _SunColor; the sun sits at _Sun.xy (uv), its disc
// _Sun.z and its glow _Sun.w wide (in quad heights); faint stars come out high up. _Aspect is the
// quad's width over its height, so the sun stays round however the quad is stretched.
in vec2 v_uv;

uniform vec4 _Color;
uniform vec4 _HorizonColor;
uniform vec4 _SunColor;
uniform vec4 _Sun;
uniform float _Horizon;
uniform float _Aspect;

out vec4 frag_color;

float star(vec2 uv) {
    vec2 grid = uv * vec2(240.0, 90.0);
    vec2 cell = floor(grid);
    float h = fract(sin(dot(cell, vec2(12.9898, 78.233))) * 43758.5453);
    float d = length(fract(grid) - 0.5);
    return step(0.986, h) * smoothstep(0.3, 0.0, d) * (0.5 + 0.5 * fract(h * 97.0));
}

void main() {
    float up = clamp((v_uv.y - _Horizon) / max(1.0 - _Horizon, 1e-3), 0.0, 1.0);
    vec3 sky = mix(_HorizonColor.rgb, _Color.rgb, pow(up, 0.6));
    sky += _SunColor.rgb * 0.3 * exp(-up * 7.0);

    vec2 to_sun = (v_uv - _Sun.xy) * vec2(max(_Aspect, 1e-3), 1.0);
    float d = length(to_sun);
    float glow = exp(-d * d / max(_Sun.w * _Sun.w, 1e-6));
    sky += _SunColor.rgb * glow * 0.55;
    float disc = smoothstep(_Sun.z, _Sun.z * 0.85, d);
    sky = mix(sky, vec3(1.0, 0.86, 0.58), disc);

    sky += vec3(star(v_uv)) * smoothstep(0.35, 0.8, up);
    frag_color = vec4(sky, 1.0);
}
