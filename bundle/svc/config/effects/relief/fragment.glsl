// Shades the map below by a picture of the ground's normals. Level ground changes nothing.

uniform sampler2D u_diffuse_texture;
uniform vec4 u_diffuse_color;

varying vec2 v_uv;

const vec3 towardsSun = vec3(-0.5, 0.5, 0.707);

void main() {
    vec4 texel = texture2D(u_diffuse_texture, v_uv);
    float light = dot(texel.rgb * 2.0 - 1.0, towardsSun) - towardsSun.z;
    gl_FragColor = vec4(vec3(step(0.0, light)), 0.5 * abs(light) * texel.a) * u_diffuse_color;
}
