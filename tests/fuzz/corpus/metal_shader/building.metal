// Made from building/vertex and building/fragment by the build.
@stride 24
@member a_position float4 0
@member a_uv short2 16
@member a_normal char4 20
@per_view VIEW_VECTOR_PARAMETER_END u_camera_lense u_dimmed_color u_inv_p u_inv_v u_p u_texel_increment u_v u_view_diffuse u_view_info u_view_level u_view_scale u_viewport u_vp
@vertex
attribute vec4 a_position;
attribute vec2 a_uv;      // the style's first texel, times 16384
attribute vec4 a_normal;  // times 127; a wall's points into the building

uniform mat4 u_mvp;
uniform vec4 u_view_scale;
uniform vec4 u_view_level;
uniform vec4 u_palette_info;
uniform vec4 u_diffuse_color;
uniform sampler2D u_diffuse_texture;

varying vec4 v_color;

const vec2 awayFromSun = vec2(0.85, 0.5);
const vec3 shadowTint = vec3(1.0, 0.97, 0.88);  // shade takes away more red than blue

void main() {
    gl_Position = u_mvp * vec4(a_position.xy, a_position.z * u_view_scale.z, 1.0);

    // Roofs have the style's colour. Walls are darker away from the sun and towards the ground.
    vec3 normal = a_normal.xyz / 127.0;
    float atFoot = step(a_position.z, 0.0);
    float shade = (1.0 - abs(normal.z)) * (0.15 - 0.07 * dot(normal.xy, awayFromSun) + 0.06 * atFoot);

    vec2 uv = a_uv / 16384.0 + vec2(max(u_view_level.x, 0.0) * u_palette_info.x, 0.0);
    v_color = texture2D(u_diffuse_texture, uv) * vec4(1.0 - shade * shadowTint, 1.0) * u_diffuse_color;
}
@fragment
varying vec4 v_color;

void main() {
    gl_FragColor = v_color;
}
