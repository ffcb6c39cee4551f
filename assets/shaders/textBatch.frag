// The textured-quad stage with the colour taken from the vertex instead of a uniform: `flat`
// hands every fragment the colour exactly as stored, so the product is the same as there.
// lowp for the colours, mediump for the coordinate into the font sheet, as there.
precision lowp float;

in mediump vec2 fTCoord;
flat in vec4 fColour;

uniform sampler2D fTex;

out vec4 FragColor;

void main() {
    vec4 colour = texture(fTex, fTCoord) * fColour;
    if (colour.a < 0.1) discard;
    FragColor = colour;
}
