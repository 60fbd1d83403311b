// Made from raster/vertex and relief/fragment by the build.
@stride 20
@member a_position float3 0
@member a_uv float2 12
@per_view VIEW_VECTOR_PARAMETER_END u_camera_lense u_dimmed_color u_inv_p u_inv_v u_p u_texel_increment u_v u_view_diffuse u_view_info u_view_level u_view_scale u_viewport u_vp
@vertex
attribute vec3 a_position;
attribute vec2 a_uv;

uniform mat4 u_mvp;

varying vec2 v_uv;

void main() {
    gl_Position = u_mvp * vec4(a_position, 1.0);
    v_uv = a_uv;
}
@fragment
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
