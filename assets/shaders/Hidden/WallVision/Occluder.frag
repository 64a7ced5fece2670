#version 330 core
// Walls and other occluders: solid white where they are, with their depth in the depth buffer,
// so the composite knows where something stands in front.
out vec4 frag_color;

void main() {
    frag_color = vec4(1.0);
}
