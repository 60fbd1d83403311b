// The atlas holds straight, not premultiplied, colours.
uniform sampler2D u_diffuse_texture;
uniform vec4 u_diffuse_color;

varying vec3 v_paint;

void main() {
    vec4 texel = texture2D(u_diffuse_texture, v_paint.xy);
    gl_FragColor = vec4(texel.rgb, texel.a * v_paint.z * u_diffuse_color.a);
}
