// Colours are 8-bit, so lowp serves the arithmetic; the texture coordinate is read at mediump:
// lowp promises only a relative precision of 2^-8, too coarse to address each texel of a
// texture a few hundred texels wide (the logo, the font sheet).
precision lowp float;

in mediump vec2 fTCoord;

uniform sampler2D fTex;
uniform vec4 rgba;

out vec4 FragColor;

void main() {
    vec4 colour = texture(fTex, fTCoord) * rgba;
    if (colour.a < 0.1) discard;
    FragColor = colour;
}
