/*
 * Checks the matrix and vector helpers against known results. Matrices are sixteen floats stored
 * column by column, so row r of column c is m[4 * c + r] and the translation sits in m[12] to
 * m[14]. The composition, projection and view tests send points through transformPoint, while the
 * others compare elements or components directly. EXPECT_EQ stands where the result must match
 * exactly, the tolerant checks where rounding may differ.
 */
#include "gfx/math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace {

constexpr float pi = 3.14159265358979f;

// Column vector m x (x, y, z, 1), with the perspective divide.
Vec3 transformPoint(const Mat4& m, Vec3 p) {
    const float x = m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12];
    const float y = m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13];
    const float z = m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14];
    // For scaling, translation and view matrices w stays 1 and the divide changes nothing. Under
    // the perspective matrix w is -z, so points given to it must not have z = 0.
    const float w = m.m[3] * p.x + m.m[7] * p.y + m.m[11] * p.z + m.m[15];
    return {x / w, y / w, z / w};
}

TEST(MatrixProduct, ComposesLikeColumnVectorsAndIsNotCommutative) {
    const Mat4 t = translate(identityMatrix, {3.0f, 4.0f, 0.0f});
    const Mat4 s = scale(identityMatrix, {10.0f, 16.0f, 0.0f});
    // The right-hand factor acts first: t * s scales (1, 1) to (10, 16) and then moves it to (13,
    // 20), while s * t moves it to (4, 5) and then scales it to (40, 80).
    const Vec3 ts = transformPoint(t * s, {1.0f, 1.0f, 0.0f});
    EXPECT_EQ(ts.x, 13.0f);
    EXPECT_EQ(ts.y, 20.0f);
    EXPECT_EQ(ts.z, 0.0f);
    const Vec3 st = transformPoint(s * t, {1.0f, 1.0f, 0.0f});
    EXPECT_EQ(st.x, 40.0f);
    EXPECT_EQ(st.y, 80.0f);
}

// 1e8 + 1 rounds back to 1e8 in single precision, so the result depends on the order of the
// four terms: summed first to last it is 1, in any other grouping 0 or 2.
TEST(MatrixProduct, AddsTheFourColumnTermsFirstToLast) {
    Mat4 a;
    a.m[0] = 1e8f;
    a.m[4] = 1.0f;
    a.m[8] = -1e8f;
    a.m[12] = 1.0f;
    Mat4 b;
    // With b all ones, row 0 of each product column is the bare sum of a's row 0, which runs 1e8,
    // 1e8, 0, 1 from left to right.
    for (int j = 0; j < 4; ++j) {
        for (int k = 0; k < 4; ++k) b.m[4 * j + k] = 1.0f;
    }
    const Mat4 product = a * b;
    for (int j = 0; j < 4; ++j) EXPECT_EQ(product.m[4 * j], 1.0f) << "column " << j;

    const Mat4 moved = translate(a, {1.0f, 1.0f, 1.0f});
    EXPECT_EQ(moved.m[12], 1.0f);  // (1e8 + 1) - 1e8 + 1
}

TEST(MatrixHelpers, ScaleAndTranslateKeepTheOtherColumns) {
    Mat4 m;
    // Sixteen different values, so that a mixed-up row or column shows.
    for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i + 1);
    const Mat4 s = scale(m, {2.0f, 3.0f, 4.0f});
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(s.m[r], m.m[r] * 2.0f);
        EXPECT_EQ(s.m[4 + r], m.m[4 + r] * 3.0f);
        EXPECT_EQ(s.m[8 + r], m.m[8 + r] * 4.0f);
        EXPECT_EQ(s.m[12 + r], m.m[12 + r]);
    }
    const Mat4 t = translate(m, {2.0f, 3.0f, 4.0f});
    for (int i = 0; i < 12; ++i) EXPECT_EQ(t.m[i], m.m[i]);
    for (int r = 0; r < 4; ++r) {
        // Small whole numbers keep these sums exact; row 0 gives 1 * 2 + 5 * 3 + 9 * 4 + 13 = 66.
        EXPECT_EQ(t.m[12 + r], m.m[r] * 2.0f + m.m[4 + r] * 3.0f + m.m[8 + r] * 4.0f + m.m[12 + r]);
    }
}

TEST(OrthoPixels, MapsTheWindowCornersAndCentreToClipSpace) {
    struct Case {
        Vec3 pixel;
        Vec3 clip;
    };
    // Pixel y grows downwards and clip y upwards, so the top left pixel corner lands at (-1, 1).
    // The last case also pins the sign of z: 0.5 becomes -0.5.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, {-1.0f, 1.0f, 0.0f}},
        {{640.0f, 480.0f, 0.0f}, {1.0f, -1.0f, 0.0f}},
        {{320.0f, 240.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{0.0f, 480.0f, 0.5f}, {-1.0f, -1.0f, -0.5f}},
    };
    const Mat4 m = orthoPixels(640, 480);
    for (const Case& c : cases) {
        const Vec3 clip = transformPoint(m, c.pixel);
        EXPECT_FLOAT_EQ(clip.x, c.clip.x) << c.pixel.x << "," << c.pixel.y;
        EXPECT_FLOAT_EQ(clip.y, c.clip.y) << c.pixel.x << "," << c.pixel.y;
        EXPECT_FLOAT_EQ(clip.z, c.clip.z) << c.pixel.x << "," << c.pixel.y;
    }
}

TEST(Perspective, SixtyDegreesNearAndFarGiveTheExpectedBitsAndDepths) {
    const Mat4 p = perspective(60.0f * pi / 180.0f, 1.0f, 0.1f, 1000.0f);
    // The depth terms are compared bit for bit, so a rearranged formula that rounds differently
    // fails here even if its depths pass the looser checks below.
    EXPECT_EQ(std::bit_cast<uint32_t>(p.m[10]), 0xBF80068Du);
    EXPECT_EQ(std::bit_cast<uint32_t>(p.m[14]), 0xBE4CD20Bu);
    // The y scale is 1 / tan(30 degrees), taken from half the field of view.
    EXPECT_FLOAT_EQ(p.m[5], 1.7320509f);
    EXPECT_EQ(p.m[11], -1.0f);
    EXPECT_EQ(p.m[15], 0.0f);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13}) EXPECT_EQ(p.m[i], 0.0f) << i;

    // The view looks along negative z: the near plane at z = -0.1 maps to depth -1, the far plane
    // at z = -1000 to 1.
    EXPECT_NEAR(transformPoint(p, {0.0f, 0.0f, -0.1f}).z, -1.0f, 1e-5f);
    EXPECT_NEAR(transformPoint(p, {0.0f, 0.0f, -1000.0f}).z, 1.0f, 1e-5f);

    const Mat4 wide = perspective(60.0f * pi / 180.0f, 2.0f, 0.1f, 1000.0f);
    EXPECT_FLOAT_EQ(wide.m[0], p.m[5] / 2.0f);
}

TEST(LookAt, PutsTheEyeAtTheOriginAndTheCentreStraightAhead) {
    // No eye is straight above or below the centre, where the view direction would be parallel to
    // up and their cross product zero.
    const Vec3 eyes[] = {
        {0.0f, 5.0f, 10.0f}, {-7.0f, 2.0f, 0.5f}, {3.0f, -4.0f, -12.0f}, {20.0f, 0.0f, 0.0f}};
    const Vec3 centre = {0.0f, 0.0f, 0.0f};
    for (const Vec3& eye : eyes) {
        const Mat4 v = lookAt(eye, centre, {0.0f, 1.0f, 0.0f});
        const Vec3 e = transformPoint(v, eye);
        EXPECT_NEAR(e.x, 0.0f, 1e-5f);
        EXPECT_NEAR(e.y, 0.0f, 1e-5f);
        EXPECT_NEAR(e.z, 0.0f, 1e-5f);
        const Vec3 c = transformPoint(v, centre);
        // The centre is the origin, so the eye's length is its distance: the last eye must see the
        // centre at z = -20.
        const float d = std::sqrt(dot(eye, eye));
        EXPECT_NEAR(c.x, 0.0f, 1e-5f);
        EXPECT_NEAR(c.y, 0.0f, 1e-5f);
        EXPECT_NEAR(c.z, -d, 1e-4f);
        // A point above the centre stays above it on screen: up is kept.
        EXPECT_GT(transformPoint(v, {0.0f, 1.0f, 0.0f}).y, 0.0f);
    }
}

TEST(VectorHelpers, DotCrossNormalize) {
    const Vec3 x = {1.0f, 0.0f, 0.0f};
    const Vec3 y = {0.0f, 1.0f, 0.0f};
    const Vec3 z = cross(x, y);
    EXPECT_EQ(z.x, 0.0f);
    EXPECT_EQ(z.y, 0.0f);
    EXPECT_EQ(z.z, 1.0f);
    const Vec3 minusZ = cross(y, x);
    EXPECT_EQ(minusZ.z, -1.0f);
    EXPECT_EQ(dot({1.0f, 2.0f, 3.0f}, {4.0f, -5.0f, 6.0f}), 12.0f);
    // The length is 5, giving 3 / 5 and -4 / 5.
    const Vec3 n = normalize({3.0f, 0.0f, -4.0f});
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_EQ(n.y, 0.0f);
    EXPECT_FLOAT_EQ(n.z, -0.8f);
}

}  // namespace
