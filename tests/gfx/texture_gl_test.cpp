/*
 * Turns BMP files made in memory into textures and checks them in two ways: by reading the texels
 * back, and by drawing a textured quad and reading the window. The pictures come from small
 * functions of x and y counted from the top, and the same functions supply the expected values.
 * Since a texture's first row is its bottom one, the read-back tests go through texel() to flip y.
 * A refused file shows as texture id 0.
 */
#include "gfx/texture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bmp_fixture.h"
#include "gfx/math.h"
#include "gfx/shader_program.h"
#include "gl_helpers.h"
#include "gl_test_context.h"
#include "shader_sources.h"

namespace {

class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openTestWindow()) << "needs DISPLAY (run under scripts/with-xvfb)";
    }
};

// Picture row y (top down) is texture row height - 1 - y.
const uint8_t* texel(const std::vector<uint8_t>& texels, int32_t width, int32_t height, int32_t x,
                     int32_t y) {
    // For a 64 x 16 picture, the top row y = 0 is texture row 15 and starts at byte 15 * 64 * 4 =
    // 3840. The pointer is valid only as long as the vector it points into.
    return &texels[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
}

// The pattern differs from top to bottom, so an upside-down texture fails: row 0 is white at x =
// 0, 7, 14 and row 15 at x = 3, 10, 17.
bool badgeLikeWhite(int32_t x, int32_t y) { return (x == 0 && y == 0) || (x * 3 + y * 5) % 7 == 0; }

TEST_F(TextureTest, MonochromeBmpBecomesOpaqueBlackAndWhiteWithTheTopRowAtVOne) {
    std::vector<uint8_t> file = makeMonochromeBmp(64, 16, badgeLikeWhite);
    // Sixteen rows of 64 one-bit pixels take 128 bytes, which leaves 62 for the headers and the
    // two-colour palette.
    ASSERT_EQ(file.size(), 190u);
    // The embedded copy carries one more (zero) byte and is handed over with it.
    std::vector<uint8_t> embedded = file;
    embedded.push_back(0);
    for (const std::vector<uint8_t>* bytes : {&file, &embedded}) {
        const Texture texture =
            createTexture(bytes->data(), bytes->size(), GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
        ASSERT_NE(texture.id, 0u) << bytes->size();
        EXPECT_EQ(texture.width, 64);
        EXPECT_EQ(texture.height, 16);
        GLint bound = -1;
        // createTexture must leave no texture bound, or later GL calls could change this one by
        // accident.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0);

        const std::vector<uint8_t> texels = readTexture(texture);
        int32_t wrong = 0;
        for (int32_t y = 0; y < 16; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                const uint8_t* t = texel(texels, 64, 16, x, y);
                const uint8_t level = badgeLikeWhite(x, y) ? 255 : 0;
                // No rounding is allowed for: each texel must be exactly black or white, with full
                // alpha.
                if (t[0] != level || t[1] != level || t[2] != level || t[3] != 255) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << "length " << bytes->size();
    }
}

// 5-bit channels widened to 8 bits the usual way: the top bits repeated below.
uint8_t widen5(uint8_t v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }

TEST_F(TextureTest, BitfieldBmpKeepsColoursAndTheOnOffAlpha) {
    const auto pixel = [](int32_t x, int32_t y) -> uint16_t {
        if ((x + y) % 3 == 0) return transparent1555;
        // Each channel varies in its own way and stays within 5 bits, so swapped channels or axes
        // show. Pixel (1, 1) is red 4, green 7, blue 30 and must read back as 33, 57, 247.
        return opaque1555(static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 7),
                          static_cast<uint8_t>(31 - x));
    };
    const std::vector<uint8_t> file = makeBitfieldBmp(6, 4, pixel);
    const Texture texture = createTexture(file.data(), file.size(), GL_REPEAT, GL_REPEAT);
    ASSERT_NE(texture.id, 0u);
    EXPECT_EQ(texture.width, 6);
    EXPECT_EQ(texture.height, 4);
    const std::vector<uint8_t> texels = readTexture(texture);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 6; ++x) {
            const uint16_t p = pixel(x, y);
            const uint8_t* t = texel(texels, 6, 4, x, y);
            // Bit 15 is the alpha, with red, green and blue in five bits each below it. A
            // transparent pixel must come back as zero in all four channels.
            const bool opaque = (p & 0x8000) != 0;
            EXPECT_EQ(t[0], opaque ? widen5((p >> 10) & 31) : 0) << x << "," << y;
            EXPECT_EQ(t[1], opaque ? widen5((p >> 5) & 31) : 0) << x << "," << y;
            EXPECT_EQ(t[2], opaque ? widen5(p & 31) : 0) << x << "," << y;
            EXPECT_EQ(t[3], opaque ? 255 : 0) << x << "," << y;
        }
    }
}

TEST_F(TextureTest, DataThatIsNotBmpGivesNoTextureAndPrintsNothing) {
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0,
                                      0,    13,  'I', 'H', 'D',  'R',  0,    0,    0, 1,
                                      0,    0,   0,   1,   8,    6,    0,    0,    0};
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', 0};
    std::vector<uint8_t> truncatedHeader = makeMonochromeBmp(64, 16, badgeLikeWhite);
    // Twenty bytes keep the BMP signature but end inside the info header, so the refusal has to
    // come from the length.
    truncatedHeader.resize(20);
    for (const std::vector<uint8_t>* bytes :
         {&png, &text, static_cast<const std::vector<uint8_t>*>(&truncatedHeader)}) {
        ::testing::internal::CaptureStderr();
        const Texture texture = createTexture(bytes->data(), bytes->size(), GL_REPEAT, GL_REPEAT);
        // Ends the capture begun just before the call. Only one capture of stderr may be open at a
        // time, so each pass has to close its own.
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(texture.id, 0u) << bytes->size();
        EXPECT_EQ(printed, "");
    }
}

// A 4 x 1 strip (red, green, blue, white) drawn over 80 x 10 pixels with u running 0..2: each
// texel covers 10 pixels. Repeat shows the strip twice; clamp stretches the white edge texel.
TEST_F(TextureTest, RepeatWrapsCoordinatesAndClampHoldsTheEdgeTexel) {
    const uint16_t strip[4] = {opaque1555(31, 0, 0), opaque1555(0, 31, 0), opaque1555(0, 0, 31),
                               opaqueWhite1555};
    const std::vector<uint8_t> file =
        makeBitfieldBmp(4, 1, [&](int32_t x, int32_t) { return strip[x]; });

    ShaderProgram program;
    createProgram(program, texturedQuadVertexSource, texturedQuadFragmentSource);
    // Each vertex is x, y, z, u, v in window pixels, from bottom left counter-clockwise as seen on
    // screen. The upper edge, y = 0, has v = 1, where the picture's top row lies.
    const float quad[4 * 5] = {0.0f,  10.0f, 0.0f, 0.0f, 0.0f, 80.0f, 10.0f, 0.0f, 2.0f, 0.0f,
                               80.0f, 0.0f,  0.0f, 2.0f, 1.0f, 0.0f,  0.0f,  0.0f, 0.0f, 1.0f};
    GLuint vao = 0;
    GLuint vbo = 0;
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glBindVertexArray(vao);
    // The buffer must be bound before the attribute pointers are set, because each pointer records
    // the buffer bound at that moment.
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    // A vertex is five floats, hence the stride of 20 bytes; u and v follow the three position
    // floats at byte 12.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void*>(12));
    glEnableVertexAttribArray(1);

    const struct {
        GLenum wrap;
        int32_t texelAt[8];  // strip index shown at x = 5, 15, ..., 75
    } cases[] = {{GL_REPEAT, {0, 1, 2, 3, 0, 1, 2, 3}},
                 {GL_CLAMP_TO_EDGE, {0, 1, 2, 3, 3, 3, 3, 3}}};
    for (const auto& c : cases) {
        const Texture texture = createTexture(file.data(), file.size(), c.wrap, c.wrap);
        ASSERT_NE(texture.id, 0u);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        useProgram(program.id);
        CachedUniform projection = findUniform(program, "projection");
        CachedUniform model = findUniform(program, "model");
        CachedUniform rgba = findUniform(program, "rgba");
        setUniform(projection, orthoPixels(testWindowWidth, testWindowHeight));
        setUniform(model, identityMatrix);
        setUniform(rgba, Vec4{1.0f, 1.0f, 1.0f, 1.0f});
        // No sampler uniform is set here and samplers start at 0, so the texture has to be on unit
        // 0.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture.id);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        const std::vector<uint8_t> pixels = readPixelsTopDown(testWindowWidth, testWindowHeight);
        const uint8_t expected[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
        for (int32_t i = 0; i < 8; ++i) {
            // Samples row 5 near the middle of each 10-pixel texel, away from the borders. For i =
            // 4, x is 45 and u about 1.14: repeat wraps that to 0.14, the red texel, while clamp
            // holds the white one.
            const uint8_t* p = &pixels[(static_cast<size_t>(5) * testWindowWidth + 5 + 10 * i) * 4];
            const uint8_t* e = expected[c.texelAt[i]];
            EXPECT_EQ(p[0], e[0]) << "wrap " << c.wrap << " x " << 5 + 10 * i;
            EXPECT_EQ(p[1], e[1]) << "wrap " << c.wrap << " x " << 5 + 10 * i;
            EXPECT_EQ(p[2], e[2]) << "wrap " << c.wrap << " x " << 5 + 10 * i;
        }
    }
    glBindVertexArray(0);
}

}  // namespace
