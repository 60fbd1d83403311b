// The dim colour over the whole view. The quad's own transform already takes it to clip space.

attribute vec4 a_position;
attribute vec2 a_uv;

uniform mat4 u_pure_m;

varying vec2 v_uv;

void main() {
    gl_Position = u_pure_m * vec4(a_position.xyz, 1.0);
    v_uv = a_uv;
}
