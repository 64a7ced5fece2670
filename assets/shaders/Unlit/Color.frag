#version 330 core
// One flat colour, no lighting.
uniform vec4 _Color;

out vec4 frag_color;

void main() {
    frag_color = _Color;
}
