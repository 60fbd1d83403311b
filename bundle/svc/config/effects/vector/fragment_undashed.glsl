// The fragment shader without dashes, for the draw ranges that have no dashed vertex: there
// `v_dash` is zero, so it draws what fragment.glsl draws.

uniform sampler2D u_diffuse_texture;

varying vec4 v_color;
varying vec4 v_edge;

void main() {
    vec2 place = abs(v_edge.xy);
    float outwards = mix(length(place), max(place.x, place.y), v_edge.w);
    float coverage = clamp((1.0 - outwards) * v_edge.z, 0.0, 1.0);

    gl_FragColor = vec4(v_color.rgb, v_color.a * coverage);
}
