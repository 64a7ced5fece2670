#version 330 core
// Glyphs from a font atlas: the atlas gives coverage in its alpha, the colour gives the rest.
in vec2 v_uv;

uniform vec4 _Color;
uniform sampler2D _MainTex;

out vec4 frag_color;

void main() {
    frag_color = vec4(_Color.rgb, _Color.a * texture(_MainTex, v_uv).a);
}
