// Made from label/vertex and label/fragment by the build.
@stride 20
@member a_position float4 0
@member a_color uchar4 16
@per_view VIEW_VECTOR_PARAMETER_END u_camera_lense u_dimmed_color u_inv_p u_inv_v u_p u_texel_increment u_v u_view_diffuse u_view_info u_view_level u_view_scale u_viewport u_vp
@vertex
// Labels arrive laid out, in pixels from the top left of the view.

attribute vec4 a_position;  // x, y, u, v
attribute vec4 a_color;     // whether the label may be dimmed, unused, unused, alpha times 255

uniform vec4 u_viewport;
uniform vec4 u_dimmed_color;

varying vec4 v_paint;  // u, v, how far to dim, alpha

void main() {
    vec2 place = 2.0 * a_position.xy * u_viewport.xy;
    gl_Position = vec4(place.x - 1.0, 1.0 - place.y, 0.0, 1.0);
    v_paint = vec4(a_position.zw, u_dimmed_color.a * min(a_color.r, 1.0), a_color.a / 255.0);
}
@fragment
// The atlas holds premultiplied colours, and so does the result.
uniform sampler2D u_diffuse_texture;
uniform vec4 u_dimmed_color;

varying vec4 v_paint;

void main() {
    vec4 texel = texture2D(u_diffuse_texture, v_paint.xy);
    vec3 color = mix(texel.rgb, u_dimmed_color.rgb * texel.a, v_paint.z);
    gl_FragColor = vec4(color, texel.a) * v_paint.w;
}
