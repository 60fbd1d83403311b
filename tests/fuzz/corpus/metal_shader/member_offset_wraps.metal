@stride 8
@member a_position float2 18446744073709551608
@vertex
attribute vec2 a_position;
void main() {
    gl_Position = vec4(a_position, 0.0, 1.0);
}
@fragment
void main() {
    gl_FragColor = vec4(1.0);
}
