#version 330 core
// The sea's surface: a flat grid lifted into waves, three travelling sine waves of different
// directions and lengths, with the normal of the moved surface passed on.
layout(location = 0) in vec3 a_position;

uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_projection;
uniform float u_time;
uniform float _WaveHeight;  // metres from trough to crest
uniform float _WaveLength;  // metres between crests of the longest wave
uniform float _WaveSpeed;   // metres a second

out vec3 v_world;
out vec3 v_normal;

void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    float height = _WaveHeight > 0.0 ? _WaveHeight : 0.4;
    float length_ = _WaveLength > 0.0 ? _WaveLength : 14.0;
    float speed = _WaveSpeed > 0.0 ? _WaveSpeed : 1.6;
    vec2 dirs[3] = vec2[3](normalize(vec2(1.0, 0.35)), normalize(vec2(-0.4, 1.0)), normalize(vec2(0.8, -0.7)));
    float scales[3] = float[3](1.0, 0.61, 0.37);
    float y = 0.0;
    vec2 slope = vec2(0.0);
    for (int i = 0; i < 3; ++i) {
        float k = 6.2831853 / (length_ * scales[i]);
        float a = height * 0.5 * scales[i] / 1.98;
        float phase = k * (dot(dirs[i], world.xz) - speed * sqrt(scales[i]) * u_time);
        y += a * sin(phase);
        slope += dirs[i] * (a * k * cos(phase));
    }
    world.y += y;
    v_world = world.xyz;
    v_normal = normalize(vec3(-slope.x, 1.0, -slope.y));
    gl_Position = u_projection * (u_view * world);
}
