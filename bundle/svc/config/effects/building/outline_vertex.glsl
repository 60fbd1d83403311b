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
