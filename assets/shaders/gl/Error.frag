#version 330 core
// Magenta: impossible to mistake for a real material.
out vec4 frag_color;

void main() {
    frag_color = vec4(1.0, 0.0, 1.0, 1.0);
}
