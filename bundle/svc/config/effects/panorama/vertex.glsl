attribute vec3 a_position;
attribute vec2 a_uv;
attribute vec2 a_uv2;

uniform mat4 u_mvp;

varying vec2 v_uv;

// The meshes are a unit sphere; the near plane lies at 1, so they are drawn at the sphere's radius.
const float kRadius = 16.0;

void main() {
    gl_Position = u_mvp * vec4(a_position * kRadius, 1.0);
    v_uv = a_uv;
}
