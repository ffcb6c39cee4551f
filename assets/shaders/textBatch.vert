// A prepared text: glyph quads already placed in window pixels, each vertex carrying the colour
// of its layer, so a page and its shadow are one draw. `model` only shifts the whole text.
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aTCoord;
layout(location = 2) in vec4 aColour;

uniform mat4 projection;
uniform mat4 model;

out vec2 fTCoord;
flat out vec4 fColour;

void main() {
    gl_Position = projection * model * vec4(aPos, 1.0);
    fTCoord = aTCoord;
    fColour = aColour;
}
