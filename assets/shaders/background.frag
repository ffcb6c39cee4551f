// Two distance fields, a rotating square and a pulsing circle on mirrored paths, each turned
// into colour bands that travel outwards with time; the two colours are multiplied.
// With the phases a = d1 - t and b = d2 - t of the two fields, the product of the bands is
//   (|sin a sin b|, |cos a cos b|, |tan a tan b|),
// and by the product-to-sum identities, with apart = cos(a - b) and together = cos(a + b),
//   sin a sin b = (apart - together) / 2,  cos a cos b = (apart + together) / 2,
// and tan a tan b is the one over the other: the same colour from two cosines per pixel instead
// of a sine, a cosine and a tangent of each phase. a - b = d1 - d2 holds no time at all, and
// a + b = d1 + d2 - 2t; "twiceTime" is 2t reduced modulo 2 pi on the CPU, so the picture
// repeats after 2 pi seconds, as every other term of the time does.
// Blue is deliberately unbounded: it passes through the poles of either tangent, where the
// division's denominator crosses 0, and the framebuffer clamps it to 1.
// Every term that depends on the frame alone comes from the CPU (background.vert, "radius",
// "twiceTime"); what is left here depends on the pixel.
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif

in vec4 shapePoints;

uniform float radius;     // the circle's, pulsing with the time
uniform float twiceTime;  // 2t modulo 2 pi

out vec4 FragColor;

// Square of half-size 0.2 around the origin of its own (turned) frame.
float sdfSquare(vec2 p) {
    return max(abs(p.x), abs(p.y)) - 0.2;
}

float sdfCircle(vec2 p, float r) {
    return length(p) - r;
}

// The cosines are the shader's own rather than cos(): where there is no GPU (llvmpipe), cos()
// reduces by quarter turns and evaluates a sine and a cosine polynomial for every pixel to pick
// one. Reduced by half turns, one even polynomial serves, and the sign of the two cosines
// relative to each other is all the colour needs: about a sixth fewer of the background's
// instructions per pixel there. The values are those of cos() up to float rounding.

// x - k pi for the nearest multiple k pi of x, and k: cos x = (-1)^k cos(x - k pi). pi is split
// in two so that k times its first part is exact.
vec2 reducedByPi(float x) {
    float k = roundEven(x * 0.318309886);
    return vec2(x - k * 3.140625 - k * 9.67653590e-4, k);
}

// cos r for r in [-pi/2, pi/2]: its minimax polynomial in r^2, off by less than 6e-8.
float cosReduced(float r) {
    float s = r * r;
    return 9.999999404e-01 +
           s * (-4.999990463e-01 +
                s * (4.166358337e-02 + s * (-1.385370386e-03 + s * 2.315393249e-05)));
}

void main() {
    float d1 = sdfSquare(shapePoints.xy);
    float d2 = sdfCircle(shapePoints.zw, radius);
    vec2 apart = reducedByPi(d1 - d2);
    vec2 together = reducedByPi(d1 + d2 - twiceTime);
    // Turning both cosines' signs leaves the colour as it is: only their relative sign,
    // (-1)^(k1 + k2), is applied.
    float k = apart.y + together.y;
    float relativeSign = 1.0 - 2.0 * abs(k - 2.0 * roundEven(0.5 * k));
    float c1 = cosReduced(apart.x);
    float c2 = relativeSign * cosReduced(together.x);
    float sines = c1 - c2;    // 2 sin a sin b, up to a sign
    float cosines = c1 + c2;  // 2 cos a cos b, up to the same sign
    FragColor = vec4(abs(vec3(sines, cosines, sines / cosines) * vec3(0.5, 0.5, 1.0)), 1.0);
}
