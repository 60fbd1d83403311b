@stride 8
@member a_position float2 0
@vertex
attribute vec2 a_position;
void main() {
    gl_Position = vec4(a_position, 1.0, 1.0);
}
@fragment
// The stencil test of the pipeline writes the value; the colour is left as it is.
void main() {
    gl_FragColor = vec4(0.0);
}
