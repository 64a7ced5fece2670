#version 330 core
// Diffuse lighting from the frame's main light, a soft highlight, and emission.
in vec3 v_normal;
in vec2 v_uv;

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Glossiness;
uniform vec4 _EmissionColor;

uniform vec3 u_light_dir;    // towards the light, world space
uniform vec3 u_light_color;  // colour times intensity
uniform vec3 u_ambient;
uniform vec3 u_view_dir;     // camera forward, world space

out vec4 frag_color;

void main() {
    vec3 n = normalize(v_normal);
    vec4 albedo = texture(_MainTex, v_uv) * _Color;
    float diffuse = max(dot(n, u_light_dir), 0.0);
    vec3 h = normalize(u_light_dir - u_view_dir);
    float highlight = pow(max(dot(n, h), 0.0), mix(4.0, 128.0, _Glossiness)) * _Glossiness;
    vec3 lit = albedo.rgb * (u_ambient + u_light_color * diffuse) + u_light_color * highlight;
    frag_color = vec4(lit + _EmissionColor.rgb, albedo.a);
}
