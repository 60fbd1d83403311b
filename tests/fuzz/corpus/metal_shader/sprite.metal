// Made from sprite/vertex and sprite/fragment by the build.
@stride 32
@member a_position float4 0
@member a_normal float4 16
@per_view VIEW_VECTOR_PARAMETER_END u_camera_lense u_dimmed_color u_inv_p u_inv_v u_p u_texel_increment u_v u_view_diffuse u_view_info u_view_level u_view_scale u_viewport u_vp
@vertex
// GUI panels: quads in pixels, y down, placed on the screen or around a point of the world.

attribute vec4 a_position;  // unused, unused, unused, alpha
attribute vec4 a_normal;    // x, y, u, v

uniform vec4 u_pixel_rotation;           // a quaternion, applied as its conjugate
uniform vec4 u_pixel_translation_scale;  // translation in pixels, then scale
uniform vec4 u_pixel_anchor;             // offset in pixels, then factors
uniform vec4 u_sprite_space;             // screen: (width, height, 0, 1); world: (2, -2, 1, 0)
uniform mat4 u_sprite_matrix;            // world: projection times view times model
uniform vec4 u_viewport;                 // 1 / width, 1 / height, width, height

varying vec3 v_paint;  // u, v, alpha

vec3 turn(vec4 q, vec3 v) {
    return v + 2.0 * cross(cross(v, q.xyz) + q.w * v, q.xyz);
}

void main() {
    vec2 p = turn(u_pixel_rotation, vec3(a_normal.xy, 0.0)).xy * u_pixel_translation_scale.zw;
    p += u_pixel_translation_scale.xy;
    p = u_pixel_anchor.xy + u_pixel_anchor.zw * p;

    if (u_sprite_space.z < 0.5) {
        gl_Position = vec4(2.0 * p.x / u_sprite_space.x - 1.0, 1.0 - 2.0 * p.y / u_sprite_space.y,
                           0.0, 1.0);
    } else {
        vec4 c = u_sprite_matrix * vec4(0.0, 0.0, 0.0, 1.0);
        c.xy += p * u_sprite_space.xy * u_viewport.xy * c.w;
        gl_Position = c;
    }
    v_paint = vec3(a_normal.zw, a_position.w);
}
@fragment
// The atlas holds straight, not premultiplied, colours.
uniform sampler2D u_diffuse_texture;
uniform vec4 u_diffuse_color;

varying vec3 v_paint;

void main() {
    vec4 texel = texture2D(u_diffuse_texture, v_paint.xy);
    gl_FragColor = vec4(texel.rgb, texel.a * v_paint.z * u_diffuse_color.a);
}
