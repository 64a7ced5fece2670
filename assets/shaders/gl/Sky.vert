#version 330 core
// A camera's sky background: one full-screen quad at the far plane.
layout(location = 0) in vec3 a_position;

uniform mat4 u_inverse_view_projection;

// The quad's corner on the far plane in world space, before the divide by w. The quad is flat on
// the screen (w = 1), so this interpolates exactly across it and no pixel has to multiply by the
// inverse matrix itself.
out vec4 v_far;

void main() {
    v_far = u_inverse_view_projection * vec4(a_position.xy, 1.0, 1.0);
    gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
