// A full-window quad given in clip space; the texture coordinate runs 0..1 with v = 0 at the top.
// Every point of the window is handed on in the frames of the two shapes at once: xy in the
// square's (its centre at the origin, turned with it) and zw relative to the circle's centre.
// The map from the texture coordinate to those frames is affine, and its coefficients depend on
// the frame alone (the aspect, the square's turn, the centres' path), so the CPU makes it once
// per frame, in double, as "toShapes"; applied here at the four corners, it reaches each
// fragment through the rasteriser's linear interpolation, which is exact for an affine map (up
// to rounding). No fragment then evaluates a sine or cosine of the time.
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aTCoord;

uniform mat4 toShapes;

out vec4 shapePoints;

void main() {
    gl_Position = vec4(aPos, 0.0, 1.0);
    shapePoints = toShapes * vec4(aTCoord, 0.0, 1.0);
}
