uniform sampler2D u_diffuse_texture;
uniform vec4 u_dimmed_color;

varying vec4 v_paint;

void main() {
    vec4 texel = texture2D(u_diffuse_texture, v_paint.xy);
    gl_FragColor = vec4(mix(texel.rgb, u_dimmed_color.rgb, v_paint.z), texel.a * v_paint.w);
}
