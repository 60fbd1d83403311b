uniform sampler2D u_diffuse_texture;
// Only its alpha counts: the opacity of the tile.
uniform vec4 u_diffuse_color;

varying vec2 v_uv;

void main() {
    vec4 texel = texture2D(u_diffuse_texture, v_uv);
    // Pictures are opaque; masks are clear where they leave the picture be.
    gl_FragColor = vec4(texel.rgb, texel.a * u_diffuse_color.a);
}
