// Made from panorama/vertex and panorama/fragment by the build.
@stride 28
@member a_position float3 0
@member a_uv float2 12
@member a_uv2 float2 20
@per_view VIEW_VECTOR_PARAMETER_END u_camera_lense u_dimmed_color u_inv_p u_inv_v u_p u_texel_increment u_v u_view_diffuse u_view_info u_view_level u_view_scale u_viewport u_vp
@vertex
attribute vec3 a_position;
attribute vec2 a_uv;
attribute vec2 a_uv2;

uniform mat4 u_mvp;

varying vec2 v_uv;

// The meshes are a unit sphere; the near plane lies at 1, so they are drawn at the sphere's radius.
const float kRadius = 16.0;

void main() {
    gl_Position = u_mvp * vec4(a_position * kRadius, 1.0);
    v_uv = a_uv;
}
@fragment
uniform sampler2D u_diffuse_texture;
// Only its alpha counts: the opacity of the tile.
uniform vec4 u_diffuse_color;

varying vec2 v_uv;

void main() {
    vec4 texel = texture2D(u_diffuse_texture, v_uv);
    // Pictures are opaque; masks are clear where they leave the picture be.
    gl_FragColor = vec4(texel.rgb, texel.a * u_diffuse_color.a);
}
