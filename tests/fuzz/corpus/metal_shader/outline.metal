// Made from building/outline_vertex and building/fragment by the build.
@stride 20
@member a_position float4 0
@member a_uv short2 16
@per_view VIEW_VECTOR_PARAMETER_END u_camera_lense u_dimmed_color u_inv_p u_inv_v u_p u_texel_increment u_v u_view_diffuse u_view_info u_view_level u_view_scale u_viewport u_vp
@vertex
attribute vec4 a_position;
attribute vec2 a_uv;  // the style's first texel, times 16384

uniform mat4 u_mvp;
uniform vec4 u_view_scale;
uniform vec4 u_view_level;
uniform vec4 u_palette_info;
uniform vec4 u_diffuse_color;
uniform sampler2D u_diffuse_texture;

varying vec4 v_color;

const float lift = 0.004;  // towards the camera, so that an edge wins over its own faces
const float opacity = 0.55;

void main() {
    gl_Position = u_mvp * vec4(a_position.xy, a_position.z * u_view_scale.z, 1.0);
    gl_Position.z -= lift * (gl_Position.w - gl_Position.z);

    vec2 uv = a_uv / 16384.0 + vec2(max(u_view_level.x, 0.0), 1.0) * u_palette_info.xy;
    v_color = texture2D(u_diffuse_texture, uv) * u_diffuse_color * vec4(1.0, 1.0, 1.0, opacity);
}
@fragment
varying vec4 v_color;

void main() {
    gl_FragColor = v_color;
}
