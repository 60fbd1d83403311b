// Made from vector/vertex and vector/fragment by the build.
@stride 44
@member a_position float4 0
@member a_normal short2 16
@member a_uv short2 20
@member a_line float4 24
@member a_flag char4 40
@per_view VIEW_VECTOR_PARAMETER_END u_camera_lense u_dimmed_color u_inv_p u_inv_v u_p u_texel_increment u_v u_view_diffuse u_view_info u_view_level u_view_scale u_viewport u_vp
@vertex
// Flat lines and fills. A vertex lies on its line's middle and knows only which way is out; widths
// and colours come from the style's palette, which has a column for each level.

attribute vec4 a_position;
attribute vec2 a_normal;  // the way out, times 16384; zero in a fill
attribute vec2 a_uv;      // the style's first texel, times 16384
attribute vec4 a_line;    // how far out in half widths, distance along the line, unused, square end
attribute vec4 a_flag;    // body or outline, dashed, twice the place across, twice the place along

uniform mat4 u_mvp;
uniform mat4 u_m;
uniform vec4 u_viewport;
uniform vec4 u_view_info;   // metres per pixel, display scale, metres per pixel of the level
uniform vec4 u_view_level;  // the whole and the fractional level
uniform vec4 u_palette_info;  // a texel's width and height; 1 in z keeps widths on the screen
uniform vec4 u_diffuse_color;
uniform sampler2D u_diffuse_texture;

varying vec4 v_color;
varying vec4 v_edge;  // the place in half widths (along, across), pixels in one of them, square end
varying vec4 v_dash;  // the place in the pattern, its length, its row, the width of a texel

// Blends a row of the palette between the two levels around the camera.
vec4 palette(vec2 uv, float row, float blend) {
    uv.y += row * u_palette_info.y;
    return mix(texture2D(u_diffuse_texture, uv),
               texture2D(u_diffuse_texture, uv + vec2(u_palette_info.x, 0.0)), blend);
}

// How a step in the model moves the point on the screen, in pixels.
vec2 onScreen(vec4 centre, vec2 move) {
    vec4 change = u_mvp * vec4(move, 0.0, 0.0);
    return (change.xy * centre.w - centre.xy * change.w) / (centre.w * centre.w) * u_viewport.zw * 0.5;
}

void main() {
    float level = max(u_view_level.x, 0.0);
    float blend = clamp(u_view_level.y - level, 0.0, 1.0);
    vec2 uv = a_uv / 16384.0 + vec2(level * u_palette_info.x, 0.0);
    vec4 centre = u_mvp * vec4(a_position.xyz, 1.0);

    v_color = palette(uv, 1.0 - a_flag.x, blend) * u_diffuse_color;
    v_edge = vec4(0.0, 0.0, 1.0, 0.0);
    v_dash = vec4(0.0);
    gl_Position = centre;
    if (a_normal == vec2(0.0)) {
        return;
    }

    // The outline of a polygon is scaled to half of its style's width.
    float share = a_line.x < 0.85 ? 0.5 : 1.0;
    vec4 widths = palette(uv, 2.0, blend) * 255.0;
    float halfWidth = (widths.r * 0.5 - widths.g * a_flag.x) * share * u_view_info.y;

    // Tilting shrinks the far ground, so measure how many real pixels one nominal pixel is here.
    vec2 outwards = a_normal / 16384.0 * u_view_info.x / length(u_m[0].xyz);
    vec2 across = onScreen(centre, outwards);
    vec2 along = onScreen(centre, vec2(-outwards.y, outwards.x));
    float pixels = abs(across.x * along.y - across.y * along.x) / max(length(along), 0.001);
    pixels = centre.w > 0.0 ? clamp(pixels, 0.25, 4.0) : 1.0;

    // A map line narrows with the ground as it tilts away; a route keeps its width on the screen.
    float seen = halfWidth * mix(pixels, 1.0, u_palette_info.z);

    // The edge fades over one pixel. A line thinner than that is drawn fainter instead.
    float reach = max(seen, 0.5) + 0.5;
    v_color.a *= clamp(2.0 * seen, 0.0, 1.0);
    v_edge = vec4(a_flag.wz * 0.5, reach, a_line.w);
    gl_Position += u_mvp * vec4(outwards * a_line.x / share * reach / pixels, 0.0, 0.0);

    if (a_flag.y > 0.5) {
        float dash = texture2D(u_diffuse_texture, uv + vec2(0.0, 2.0 * u_palette_info.y)).b * 255.0;
        float row = (dash + 0.5) * u_palette_info.y;
        float period = texture2D(u_diffuse_texture, vec2(0.5 * u_palette_info.x, row)).r * 255.0;
        v_dash = vec4(a_line.y / (u_view_info.z * u_view_info.y), period, row, u_palette_info.x);
    }
}
@fragment
uniform sampler2D u_diffuse_texture;

varying vec4 v_color;
varying vec4 v_edge;
varying vec4 v_dash;

void main() {
    vec2 place = abs(v_edge.xy);
    float outwards = mix(length(place), max(place.x, place.y), v_edge.w);
    float coverage = clamp((1.0 - outwards) * v_edge.z, 0.0, 1.0);

    if (v_dash.y > 0.5) {
        // Each texel of a dash's row holds its segment's start and length, and whether it is drawn.
        float along = mod(v_dash.x, floor(v_dash.y + 0.5));
        vec2 uv = vec2((floor(along) + 1.5) * v_dash.w, v_dash.z);
        vec3 segment = texture2D(u_diffuse_texture, uv).rgb * 255.0;
        float depth = min(along - segment.x, segment.x + segment.y - along);
        float isSolid = step(v_dash.y - 0.5, segment.y);
        coverage *= clamp(0.5 + isSolid + (segment.z - 0.5) * depth, 0.0, 1.0);
    }
    gl_FragColor = vec4(v_color.rgb, v_color.a * coverage);
}
