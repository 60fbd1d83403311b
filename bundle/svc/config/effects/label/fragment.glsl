// The atlas holds premultiplied colours, and so does the result.
uniform sampler2D u_diffuse_texture;
uniform vec4 u_dimmed_color;

varying vec4 v_paint;

void main() {
    vec4 texel = texture2D(u_diffuse_texture, v_paint.xy);
    vec3 color = mix(texel.rgb, u_dimmed_color.rgb * texel.a, v_paint.z);
    gl_FragColor = vec4(color, texel.a) * v_paint.w;
}
