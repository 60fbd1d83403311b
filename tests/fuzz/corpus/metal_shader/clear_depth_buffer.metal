@stride 8
@member a_position float2 0
@vertex
#version 300 es
in vec2 a_position;
void main() {
    gl_Position = vec4(a_position, 1.0, 1.0);
}
@fragment
#version 300 es
// The depth in x; the colour is left as it is.
uniform vec4 u_diffuse_color;
out vec4 fragColor;
void main() {
    gl_FragDepth = u_diffuse_color.x;
    fragColor = vec4(0.0);
}
