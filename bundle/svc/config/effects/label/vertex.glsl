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
