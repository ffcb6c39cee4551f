// The floor's colour is interpolated across each square; it is always opaque.
precision lowp float;

in vec3 fColor;

out vec4 FragColor;

void main() {
    FragColor = vec4(fColor, 1.0);
}
