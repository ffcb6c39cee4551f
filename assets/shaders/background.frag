// Two distance fields, a rotating square and a pulsing circle on mirrored paths, each turned
// into colour bands that travel outwards with time; the two colours are multiplied.
// "time" arrives reduced modulo 2 pi (backgroundPeriodSeconds): every term in time must repeat
// after 2 pi seconds, or the picture jumps where the time wraps.
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif

in vec2 fTCoord;

uniform vec3 res;
uniform float time;

out vec4 FragColor;

// Rotation by angle a: first column (cos a, sin a), second column (-sin a, cos a).
mat2 rotate(float a) {
    float s = sin(a);
    float c = cos(a);
    return mat2(c, s, -s, c);
}

// Square of half-size r around centre, turned by 3 x time.
float sdfSquare(vec2 uv, float r, vec2 centre) {
    vec2 p = rotate(time * 3.0) * (uv - centre);
    return max(abs(p.x), abs(p.y)) - r;
}

float sdfCircle(vec2 uv, float r, vec2 centre) {
    return length(uv - centre) - r;
}

// Bands of period pi in d that move outwards as time grows; blue is deliberately unbounded.
vec3 bands(float d) {
    float phase = d - time;
    return abs(vec3(sin(phase), cos(phase), tan(phase)));
}

void main() {
    vec2 uv = fTCoord - vec2(0.5, 0.5);
    uv.x = uv.x * res.x / res.y;

    vec2 offset = vec2(sin(time * 4.0) * 0.4, cos(time) * 0.2);
    float d1 = sdfSquare(uv, 0.2, -offset);
    float d2 = sdfCircle(uv, 0.2 + max(0.0, sin(time) * 0.4), offset);

    FragColor = vec4(bands(d1) * bands(d2), 1.0);
}
