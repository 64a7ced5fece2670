#version 330 core
// Copies the source image as it is.
in vec2 v_uv;

uniform sampler2D _MainTex;

out vec4 frag_color;

void main() {
    frag_color = texture(_MainTex, v_uv);
}
