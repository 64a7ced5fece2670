#version 330 core
// The sky behind everything: a gradient from the horizon to the zenith (and down to the ground
// colour below the horizon), the sun's disc with a glow round it, and the fog colour low down
// so distant ground fades into it.
in vec4 v_far;  // the far plane's point behind this pixel (Sky.vert)

uniform vec3 u_camera_position;
uniform vec3 u_sky_top;
uniform vec3 u_sky_horizon;
uniform vec3 u_sky_ground;
uniform vec3 u_sun_direction;  // towards the sun
uniform vec3 u_sun_color;
uniform float u_sun_cos;       // cosine of the disc's radius; above 1: no disc
uniform vec3 u_fog_color;
uniform float u_fog_density;

out vec4 frag_color;

void main() {
    vec3 ray = normalize(v_far.xyz / v_far.w - u_camera_position);
    // A software renderer works out both sides of a choice for every pixel, and each pow() costs
    // a log and an exp: one pow here, a square root below, and the glow's powers by squaring.
    vec3 color = ray.y >= 0.0 ? mix(u_sky_horizon, u_sky_top, pow(max(ray.y, 0.0), 0.6))
                              : mix(u_sky_horizon, u_sky_ground, sqrt(min(-ray.y * 4.0, 1.0)));
    float toward_sun = dot(ray, u_sun_direction);
    if (u_sun_cos <= 1.0) {
        float s = max(toward_sun, 0.0);
        float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16;
        float glow = s32 * s32 * 0.35 + s8 * 0.12;  // s^64 and s^8
        color += u_sun_color * glow;
        float edge = (1.0 - u_sun_cos) * 0.15;
        color = mix(color, u_sun_color * 1.3, smoothstep(u_sun_cos - edge, u_sun_cos + edge, toward_sun));
    }
    if (u_fog_density > 0.0) {
        // Haze thickest at the horizon, as the fog on the ground below it.
        float haze = 1.0 - smoothstep(0.0, 0.25, abs(ray.y));
        color = mix(color, u_fog_color, haze * min(u_fog_density * 60.0, 1.0));
    }
    frag_color = vec4(color, 1.0);
}
