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
