#version 330 core
// A plain daylight sky: the colour follows the height of the view ray, from the ground's brown
// through a pale horizon to a blue zenith.
in vec2 v_clip;

uniform mat4 u_inverse_view_projection;
uniform vec3 u_camera_position;

out vec4 frag_color;

void main() {
    vec4 far_point = u_inverse_view_projection * vec4(v_clip, 1.0, 1.0);
    vec3 ray = normalize(far_point.xyz / far_point.w - u_camera_position);
    const vec3 zenith = vec3(0.30, 0.48, 0.76);
    const vec3 horizon = vec3(0.74, 0.82, 0.90);
    const vec3 ground = vec3(0.36, 0.34, 0.32);
    vec3 color = ray.y >= 0.0 ? mix(horizon, zenith, pow(ray.y, 0.6))
                              : mix(horizon, ground, pow(min(-ray.y * 4.0, 1.0), 0.5));
    frag_color = vec4(color, 1.0);
}
