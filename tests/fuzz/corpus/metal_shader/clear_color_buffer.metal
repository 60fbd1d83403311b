@stride 8
@member a_position float2 0
@vertex
// A quad over the whole target at the far plane, since the pipeline writes depth.
attribute vec2 a_position;
void main() {
    gl_Position = vec4(a_position, 1.0, 1.0);
}
@fragment
uniform vec4 u_diffuse_color;
void main() {
    gl_FragColor = u_diffuse_color;
}
