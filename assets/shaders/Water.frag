#version 330 core
// The sea's colour: pale and clear over the sand, deep blue and denser far out, the sky and the
// sun mirrored on it, and a band of foam where it meets the shore, washing up and back.
in vec3 v_world;
in vec3 v_normal;

uniform vec4 _Color;         // deep water
uniform vec4 _ShallowColor;
uniform vec4 _FoamColor;
uniform sampler2D _ShoreTex;  // red: depth below the surface, 1 = shore_depth or more
uniform vec4 _ShoreRect;      // the map's min x, min z, 1 / width, 1 / depth (all 0: no map)

uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_ambient_sky;
uniform vec3 u_camera_position;
uniform vec3 u_sky_horizon;
uniform vec3 u_fog_color;
uniform float u_fog_density;
uniform float u_time;

out vec4 frag_color;

void main() {
    vec3 n = normalize(v_normal);
    vec3 to_eye = normalize(u_camera_position - v_world);
    float depth = 1.0;
    if (_ShoreRect.z > 0.0) {
        vec2 uv = (v_world.xz - _ShoreRect.xy) * _ShoreRect.zw;
        if (uv.x > 0.0 && uv.x < 1.0 && uv.y > 0.0 && uv.y < 1.0) depth = texture(_ShoreTex, uv).r;
    }
    vec3 shallow = _ShallowColor.a > 0.0 ? _ShallowColor.rgb : vec3(0.35, 0.78, 0.78);
    vec3 deep = _Color.rgb;
    vec3 water = mix(shallow, deep, smoothstep(0.0, 0.9, depth));
    float diffuse = max(dot(n, u_light_dir), 0.0);
    vec3 color = water * (u_ambient_sky * 1.2 + u_light_color * (0.35 + 0.65 * diffuse));
    // The sky mirrored at a glancing view, and the sun's glint.
    float fresnel = pow(1.0 - max(dot(n, to_eye), 0.0), 4.0);
    color = mix(color, u_sky_horizon, fresnel * 0.6);
    vec3 h = normalize(u_light_dir + to_eye);
    color += u_light_color * pow(max(dot(n, h), 0.0), 180.0) * 1.5;
    // Foam: a line where the depth is nearly nothing, moving up and down the beach.
    vec3 foam_color = _FoamColor.a > 0.0 ? _FoamColor.rgb : vec3(0.95, 0.97, 0.97);
    float wash = 0.04 + 0.03 * sin(u_time * 1.3 + v_world.x * 0.15 + v_world.z * 0.11);
    float foam = 1.0 - smoothstep(wash * 0.4, wash, depth);
    foam *= 0.75 + 0.25 * sin(v_world.x * 2.1 + v_world.z * 1.7 + u_time * 2.0);
    color = mix(color, foam_color, clamp(foam, 0.0, 1.0));
    float alpha = mix(0.45, _Color.a > 0.0 ? _Color.a : 0.92, smoothstep(0.0, 0.6, depth));
    alpha = max(alpha, foam);
    if (u_fog_density > 0.0) {
        float d = length(v_world - u_camera_position) * u_fog_density;
        float f = 1.0 - exp(-d * d);
        color = mix(color, u_fog_color, f);
        alpha = mix(alpha, 1.0, f);
    }
    frag_color = vec4(color, alpha);
}
