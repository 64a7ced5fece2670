#version 330 core
// Added onto what is behind (blend one, one): sparks brighten, never darken.
in vec2 v_uv;
in vec4 v_color;

uniform vec4 _TintColor;
uniform sampler2D _MainTex;

out vec4 frag_color;

void main() {
    vec4 c = 2.0 * v_color * _TintColor * texture(_MainTex, v_uv);
    frag_color = vec4(c.rgb * c.a, c.a);
}
