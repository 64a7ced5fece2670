#version 330 core
// The texture tinted by the colour, no lighting (the mini-map picture).
in vec2 v_uv;

uniform vec4 _Color;
uniform sampler2D _MainTex;

out vec4 frag_color;

void main() {
    frag_color = vec4(texture(_MainTex, v_uv).rgb * _Color.rgb, 1.0);
}
