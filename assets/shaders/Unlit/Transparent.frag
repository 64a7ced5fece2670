#version 330 core
// Texture times colour with alpha, for blended drawing (rotor blur discs honour the colour's alpha).
in vec2 v_uv;

uniform vec4 _Color;
uniform sampler2D _MainTex;

out vec4 frag_color;

void main() {
    frag_color = texture(_MainTex, v_uv) * _Color;
}
