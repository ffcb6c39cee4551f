// Single-precision vectors and a column-major 4 x 4 matrix in the OpenGL convention: column
// vectors, element (row r, column c) at m[4c + r], translation in m[12], m[13], m[14].
// Header-only and GL-free so that it can be tested without a context. The operations keep a
// fixed order of multiplications and additions, so results are the same on every build.
#pragma once

#include <cmath>
#include <cstdint>

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Vec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

// 16 floats, column by column; hand `m` to setUniform as it is (transpose off).
struct Mat4 {
    float m[16] = {};
};

inline constexpr Mat4 identityMatrix = {{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                         1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}};

inline Vec4 column(const Mat4& a, int32_t c) {
    return {a.m[4 * c], a.m[4 * c + 1], a.m[4 * c + 2], a.m[4 * c + 3]};
}

inline void setColumn(Mat4& a, int32_t c, Vec4 v) {
    a.m[4 * c] = v.x;
    a.m[4 * c + 1] = v.y;
    a.m[4 * c + 2] = v.z;
    a.m[4 * c + 3] = v.w;
}

inline Vec4 operator*(Vec4 v, float s) { return {v.x * s, v.y * s, v.z * s, v.w * s}; }

inline Vec4& operator+=(Vec4& a, Vec4 b) {
    a.x += b.x;
    a.y += b.y;
    a.z += b.z;
    a.w += b.w;
    return a;
}

inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Column j of a x b = a.col0 * b[j][0] + a.col1 * b[j][1] + a.col2 * b[j][2] + a.col3 * b[j][3],
// summed left to right.
inline Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int32_t j = 0; j < 4; ++j) {
        Vec4 sum = column(a, 0) * b.m[4 * j];
        sum += column(a, 1) * b.m[4 * j + 1];
        sum += column(a, 2) * b.m[4 * j + 2];
        sum += column(a, 3) * b.m[4 * j + 3];
        setColumn(r, j, sum);
    }
    return r;
}

// m x diag(v.x, v.y, v.z, 1).
inline Mat4 scale(const Mat4& m, Vec3 v) {
    Mat4 r = m;
    setColumn(r, 0, column(m, 0) * v.x);
    setColumn(r, 1, column(m, 1) * v.y);
    setColumn(r, 2, column(m, 2) * v.z);
    return r;
}

// m x (translation by v): column 3 becomes col0 * v.x + col1 * v.y + col2 * v.z + col3.
inline Mat4 translate(const Mat4& m, Vec3 v) {
    Mat4 r = m;
    Vec4 moved = column(m, 0) * v.x;
    moved += column(m, 1) * v.y;
    moved += column(m, 2) * v.z;
    moved += column(m, 3);
    setColumn(r, 3, moved);
    return r;
}

// Pixel space to clip space: origin at the top-left corner, y down, x 0..width, y 0..height.
inline Mat4 orthoPixels(int32_t width, int32_t height) {
    Mat4 r = identityMatrix;
    r.m[0] = 2.0f / static_cast<float>(width);
    r.m[5] = -2.0f / static_cast<float>(height);
    r.m[10] = -1.0f;
    r.m[12] = -1.0f;
    r.m[13] = 1.0f;
    return r;
}

// fovy in radians. Eye-space depth -near maps to -1 and -far to +1.
inline Mat4 perspective(float fovy, float aspect, float near, float far) {
    const float f = 1.0f / std::tan(fovy / 2.0f);
    Mat4 r;
    r.m[0] = f / aspect;
    r.m[5] = f;
    r.m[10] = -(far + near) / (far - near);
    r.m[11] = -1.0f;
    r.m[14] = -(2.0f * far * near) / (far - near);
    return r;
}

inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Undefined for the zero vector.
inline Vec3 normalize(Vec3 v) {
    const float r = 1.0f / std::sqrt(dot(v, v));
    return {v.x * r, v.y * r, v.z * r};
}

// View matrix of a camera at eye looking at centre; right-handed, looking down -z.
inline Mat4 lookAt(Vec3 eye, Vec3 centre, Vec3 up) {
    const Vec3 f = normalize(centre - eye);
    const Vec3 s = normalize(cross(f, up));
    const Vec3 u = cross(s, f);
    Mat4 r = identityMatrix;
    r.m[0] = s.x;
    r.m[4] = s.y;
    r.m[8] = s.z;
    r.m[1] = u.x;
    r.m[5] = u.y;
    r.m[9] = u.z;
    r.m[2] = -f.x;
    r.m[6] = -f.y;
    r.m[10] = -f.z;
    r.m[12] = -dot(s, eye);
    r.m[13] = -dot(u, eye);
    r.m[14] = dot(f, eye);
    return r;
}
