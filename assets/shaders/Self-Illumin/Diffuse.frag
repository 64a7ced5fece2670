#version 330 core
// Diffuse lighting plus light of its own: the emission colour, and the texture's alpha times _Illum
// lighting up the albedo (highlighted wires and beepers glow even in the dark).
in vec3 v_normal;
in vec2 v_uv;

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _Emission;
uniform float _Illum;

uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_ambient;

out vec4 frag_color;

void main() {
    vec4 tex = texture(_MainTex, v_uv);
    vec3 albedo = tex.rgb * _Color.rgb;
    float diffuse = max(dot(normalize(v_normal), u_light_dir), 0.0);
    vec3 lit = albedo * (u_ambient + u_light_color * diffuse);
    vec3 glow = _Emission.rgb + albedo * tex.a * _Illum;
    frag_color = vec4(lit + glow, _Color.a);
}
