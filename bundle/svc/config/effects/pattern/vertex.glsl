// Images laid along a route, in metres from the camera; the model transform puts them back.

attribute vec4 a_position;
attribute vec2 a_uv;  // into the pattern atlas

uniform mat4 u_mvp;

varying vec2 v_uv;

void main() {
    gl_Position = u_mvp * vec4(a_position.xyz, 1.0);
    v_uv = a_uv;
}
