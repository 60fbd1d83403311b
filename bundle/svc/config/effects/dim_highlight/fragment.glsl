// Marks where a highlight lies, in the stencil buffer only: the dim colour then leaves it out.

varying vec4 v_color;
varying vec4 v_edge;
varying vec4 v_dash;

void main() {
    vec2 place = abs(v_edge.xy);
    float outwards = mix(length(place), max(place.x, place.y), v_edge.w);
    float coverage = clamp((1.0 - outwards) * v_edge.z, 0.0, 1.0);
    // Below its style's first level a highlight is transparent, and cuts nothing out.
    if (v_color.a * coverage < 0.5 / 255.0) {
        discard;
    }
    gl_FragColor = v_color;
}
