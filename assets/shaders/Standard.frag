#version 330 core
// Diffuse lighting from the frame's main light and its spot light, a soft highlight, and emission.
in vec3 v_normal;
in vec2 v_uv;
in vec3 v_world_position;

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Glossiness;
uniform vec4 _EmissionColor;

uniform vec3 u_light_dir;    // towards the light, world space
uniform vec3 u_light_color;  // colour times intensity
uniform vec3 u_ambient;
uniform vec3 u_view_dir;     // camera forward, world space
// The spot light (a flashlight): black when there is none.
uniform vec3 u_spot_color;      // colour times intensity
uniform vec3 u_spot_position;
uniform vec3 u_spot_direction;  // where it shines
uniform float u_spot_range;
uniform vec2 u_spot_cone;       // cosines of the cone's edge and of its fully lit core

out vec4 frag_color;

void main() {
    vec3 n = normalize(v_normal);
    vec4 albedo = texture(_MainTex, v_uv) * _Color;
    float diffuse = max(dot(n, u_light_dir), 0.0);
    vec3 h = normalize(u_light_dir - u_view_dir);
    float highlight = pow(max(dot(n, h), 0.0), mix(4.0, 128.0, _Glossiness)) * _Glossiness;
    vec3 lit = albedo.rgb * (u_ambient + u_light_color * diffuse) + u_light_color * highlight;
    if (u_spot_range > 0.0 && dot(u_spot_color, u_spot_color) > 0.0) {
        vec3 to_spot = u_spot_position - v_world_position;
        float d = length(to_spot);
        vec3 l = to_spot / max(d, 1e-4);
        float cone = smoothstep(u_spot_cone.x, u_spot_cone.y, dot(-l, u_spot_direction));
        float fall = clamp(1.0 - d / u_spot_range, 0.0, 1.0);
        lit += albedo.rgb * u_spot_color * max(dot(n, l), 0.0) * cone * fall * fall;
    }
    frag_color = vec4(lit + _EmissionColor.rgb, albedo.a);
}
