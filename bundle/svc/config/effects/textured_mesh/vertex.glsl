// Raster meshes and models.

attribute vec4 a_position;
attribute vec2 a_uv;  // times 16384

uniform mat4 u_mvp;
uniform vec4 u_view_scale;

varying vec2 v_uv;

void main() {
    gl_Position = u_mvp * vec4(a_position.xy, a_position.z * u_view_scale.z, 1.0);
    v_uv = a_uv / 16384.0;
}
