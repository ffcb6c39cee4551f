layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aTCoord;

uniform mat4 projection;
uniform mat4 model;

out vec2 fTCoord;

void main() {
    gl_Position = projection * model * vec4(aPos, 1.0);
    fTCoord = aTCoord;
}
