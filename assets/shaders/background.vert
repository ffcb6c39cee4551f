// A full-window quad given in clip space; the texture coordinate runs 0..1 with v = 0 at the top.
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aTCoord;

out vec2 fTCoord;

void main() {
    gl_Position = vec4(aPos, 0.0, 1.0);
    fTCoord = aTCoord;
}
