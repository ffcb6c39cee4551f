precision lowp float;

in vec2 fTCoord;

uniform sampler2D fTex;
uniform vec4 rgba;

out vec4 FragColor;

void main() {
    vec4 colour = texture(fTex, fTCoord) * rgba;
    if (colour.a < 0.1) discard;
    FragColor = colour;
}
