#version 330 core
// The main light per pixel with the sun's shadow, the frame's spot light (a flashlight), up to
// eight more point, spot or directional lights per pixel, light from the sky above and the
// ground below (so no face is black), a soft
// highlight, emission and distance fog.
//
// The renderer builds leaner copies for draws that do not need every part: SI_NO_SPOT_LIGHT when
// the frame has no spot light, SI_NO_OTHER_LIGHTS when no other light reaches the object,
// SI_NO_HIGHLIGHT for a material with no gloss, SI_NO_TEXTURE for a material with no main texture.
// A software renderer runs both sides of a branch, so skipping them here is what saves the time.
in vec3 v_normal;
#ifndef SI_NO_TEXTURE
in vec2 v_uv;
#endif
in vec4 v_color;
#if !defined(SI_NO_SPOT_LIGHT) || !defined(SI_NO_OTHER_LIGHTS)
in vec3 v_world;
#endif
in vec3 v_shadow;  // the point in the shadow map (Standard.vert)
in float v_fog;    // the fog's share of the colour

uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Glossiness;
uniform vec4 _EmissionColor;

uniform vec3 u_light_dir;    // towards the main light, world space
uniform vec3 u_light_color;  // colour times intensity
uniform vec3 u_ambient_sky;
uniform vec3 u_ambient_ground;
uniform vec3 u_view_dir;     // camera forward, world space
uniform vec3 u_camera_position;

// The other lights: position and range (range 0: directional, shining along u_light_spot.xyz),
// colour times intensity and the cosine where the spot's cone softens, direction and the cosine
// of the cone's edge (-2 for a point light).
uniform int u_light_count;
uniform vec4 u_light_position[8];
uniform vec4 u_light_colors[8];
uniform vec4 u_light_spot[8];

// The spot light (a flashlight): black when there is none.
uniform vec3 u_spot_color;      // colour times intensity
uniform vec3 u_spot_position;
uniform vec3 u_spot_direction;  // where it shines
uniform float u_spot_range;
uniform vec2 u_spot_cone;       // cosines of the cone's edge and of its fully lit core

uniform vec3 u_fog_color;

uniform sampler2DShadow u_shadow_map;
uniform float u_shadow_strength;
uniform float u_shadow_texel;  // one texel of the map, in its [0, 1] coordinates

out vec4 frag_color;

float sun_visibility() {
    if (u_shadow_strength <= 0.0) return 1.0;
    vec3 p = v_shadow;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // One lookup: the map's linear filter compares the four nearest texels (soft enough edges,
    // and cheap on phones and on software renderers).
    float lit = texture(u_shadow_map, vec3(p.xy, p.z - 0.0015));
    return mix(1.0, lit, u_shadow_strength);
}

#ifndef SI_NO_OTHER_LIGHTS
vec3 other_lights(vec3 n) {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 8; ++i) {
        if (i >= u_light_count) break;
        vec4 position = u_light_position[i];
        vec4 spot = u_light_spot[i];
        vec3 to_light;
        float attenuation = 1.0;
        if (position.w <= 0.0) {
            to_light = -spot.xyz;
        } else {
            vec3 d = position.xyz - v_world;
            float distance = length(d);
            to_light = d / max(distance, 1e-4);
            float fall = clamp(1.0 - distance / position.w, 0.0, 1.0);
            attenuation = fall * fall;
            if (spot.w > -1.5) {
                float cos_to = dot(-to_light, spot.xyz);
                attenuation *= clamp((cos_to - spot.w) / max(u_light_colors[i].w - spot.w, 1e-4), 0.0, 1.0);
            }
        }
        sum += u_light_colors[i].rgb * attenuation * max(dot(n, to_light), 0.0);
    }
    return sum;
}
#endif

#ifndef SI_NO_SPOT_LIGHT
vec3 spot_light(vec3 n) {
    if (u_spot_range <= 0.0 || dot(u_spot_color, u_spot_color) <= 0.0) return vec3(0.0);
    vec3 to_spot = u_spot_position - v_world;
    float d = length(to_spot);
    vec3 l = to_spot / max(d, 1e-4);
    float cone = smoothstep(u_spot_cone.x, u_spot_cone.y, dot(-l, u_spot_direction));
    float fall = clamp(1.0 - d / u_spot_range, 0.0, 1.0);
    return u_spot_color * max(dot(n, l), 0.0) * cone * fall * fall;
}
#endif

void main() {
    vec3 n = normalize(v_normal);
    if (!gl_FrontFacing) n = -n;
#ifndef SI_NO_TEXTURE
    vec4 albedo = texture(_MainTex, v_uv) * _Color * v_color;
#else
    vec4 albedo = _Color * v_color;
#endif
    float diffuse = max(dot(n, u_light_dir), 0.0);
    float sun = diffuse > 0.0 ? sun_visibility() : 1.0;
#ifndef SI_NO_HIGHLIGHT
    vec3 h = normalize(u_light_dir - u_view_dir);
    float highlight = pow(max(dot(n, h), 0.0), mix(4.0, 128.0, _Glossiness)) * _Glossiness * sun;
#else
    float highlight = 0.0;
#endif
    vec3 ambient = mix(u_ambient_ground, u_ambient_sky, n.y * 0.5 + 0.5);
    vec3 light = ambient + u_light_color * diffuse * sun;
#ifndef SI_NO_SPOT_LIGHT
    light += spot_light(n);
#endif
#ifndef SI_NO_OTHER_LIGHTS
    light += other_lights(n);
#endif
    vec3 lit = albedo.rgb * light + u_light_color * highlight + _EmissionColor.rgb;
    lit = mix(lit, u_fog_color, v_fog);
    frag_color = vec4(lit, albedo.a);
}
