#include "scenes/background_band.h"

#include <GLES3/gl3.h>

#include <cmath>
#include <initializer_list>

namespace {

constexpr float floorHalfSize = floorSquaresPerSide / 2;
// Pixels between the floor's top edge and the first row left out: far more than the float
// error of this computation against the driver's.
constexpr float marginPixels = 2.0f;
// Clip-space w below which a point counts as on or behind the eye.
constexpr float nearestW = 1e-4f;

struct Polygon {
    Vec4 points[8];
    int32_t count = 0;
};

Vec4 transform(const Mat4& m, Vec4 v) {
    Vec4 r = column(m, 0) * v.x;
    r += column(m, 1) * v.y;
    r += column(m, 2) * v.z;
    r += column(m, 3) * v.w;
    return r;
}

// The part of the polygon (clip space) in front of the near plane: z + w >= 0 and w > 0.
Polygon clipToNearPlane(const Polygon& in) {
    Polygon out;
    const auto inside = [](Vec4 p) { return p.z + p.w >= 0.0f && p.w > nearestW; };
    for (int32_t i = 0; i < in.count; ++i) {
        const Vec4 a = in.points[i];
        const Vec4 b = in.points[(i + 1) % in.count];
        if (inside(a)) out.points[out.count++] = a;
        if (inside(a) != inside(b)) {
            // Where the edge crosses z + w = 0, moved a hair inwards to stay in front of the eye.
            const float da = a.z + a.w;
            const float db = b.z + b.w;
            const float t = da / (da - db);
            Vec4 p = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t};
            if (p.w <= nearestW) p.w = nearestW;
            out.points[out.count++] = p;
        }
    }
    return out;
}

struct Point {
    float x, y;
};

// Which side of the directed edge a -> b the point lies on (the sign only).
float side(Point a, Point b, Point p) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

bool contains(const Point* polygon, int32_t count, Point p) {
    bool anyNegative = false;
    bool anyPositive = false;
    for (int32_t i = 0; i < count; ++i) {
        const float s = side(polygon[i], polygon[(i + 1) % count], p);
        anyNegative = anyNegative || s < 0.0f;
        anyPositive = anyPositive || s > 0.0f;
    }
    return !(anyNegative && anyPositive);
}

// The smallest y (window pixels, y down) at which the vertical line x meets the polygon's edges.
float topAt(const Point* polygon, int32_t count, float x) {
    float top = INFINITY;
    for (int32_t i = 0; i < count; ++i) {
        const Point a = polygon[i];
        const Point b = polygon[(i + 1) % count];
        if ((a.x - x) * (b.x - x) > 0.0f || a.x == b.x) continue;
        const float y = a.y + (b.y - a.y) * ((x - a.x) / (b.x - a.x));
        if (y < top) top = y;
    }
    return top;
}

}  // namespace

int32_t stripLeft(int32_t strip, int32_t width) {
    return strip == backgroundStrips ? width : strip * (width / backgroundStrips);
}

BackgroundBand wholeWindowBand(ScreenLayout screen) {
    BackgroundBand band;
    for (int32_t& rows : band.rows) rows = screen.height;
    return band;
}

BackgroundBand backgroundBand(const Camera& camera, ScreenLayout screen) {
    const int32_t width = screen.width;
    const int32_t height = screen.height;
    const BackgroundBand whole = wholeWindowBand(screen);
    const Mat4 toClip = camera.projection * camera.view;
    Polygon floorOutline;
    const float h = floorHalfSize;
    for (const Vec4 corner : {Vec4{-h, 0.0f, -h, 1.0f}, Vec4{h, 0.0f, -h, 1.0f},
                              Vec4{h, 0.0f, h, 1.0f}, Vec4{-h, 0.0f, h, 1.0f}}) {
        floorOutline.points[floorOutline.count++] = transform(toClip, corner);
    }
    const Polygon visible = clipToNearPlane(floorOutline);
    if (visible.count < 3) return whole;

    Point onScreen[8];
    const float windowWidth = static_cast<float>(width);
    const float windowHeight = static_cast<float>(height);
    for (int32_t i = 0; i < visible.count; ++i) {
        const Vec4 p = visible.points[i];
        onScreen[i] = {(p.x / p.w + 1.0f) * 0.5f * windowWidth,
                       (1.0f - p.y / p.w) * 0.5f * windowHeight};
    }
    // Just outside the window's bottom corners, so that the corner pixels are covered with room.
    const float bottom = windowHeight + marginPixels;
    if (!contains(onScreen, visible.count, {-marginPixels, bottom}) ||
        !contains(onScreen, visible.count, {windowWidth + marginPixels, bottom})) {
        return whole;
    }
    BackgroundBand band;
    for (int32_t strip = 0; strip < backgroundStrips; ++strip) {
        // A margin beyond the strip's columns on either side, as beyond the window's corners.
        const float left = static_cast<float>(stripLeft(strip, width)) - marginPixels;
        const float right = static_cast<float>(stripLeft(strip + 1, width)) + marginPixels;
        const float lowestTop =
            std::fmax(topAt(onScreen, visible.count, left), topAt(onScreen, visible.count, right));
        if (!(lowestTop < windowHeight)) return whole;  // also when no edge was met (NaN, infinity)
        const float rows = std::ceil(lowestTop + marginPixels);
        band.rows[strip] = rows <= 0.0f ? 0 : static_cast<int32_t>(rows);
    }
    return band;
}

void drawBackgroundAndFloor(Background& background, Floor& floor, const Camera& camera,
                            double sceneSeconds, const BackgroundBand& band, ScreenLayout screen) {
    setBackgroundFrame(background, sceneSeconds, screen);
    glEnable(GL_SCISSOR_TEST);
    for (int32_t first = 0; first < backgroundStrips;) {
        int32_t end = first + 1;
        while (end < backgroundStrips && band.rows[end] == band.rows[first]) ++end;
        const int32_t rows = band.rows[first];
        if (rows > 0) {
            const int32_t left = stripLeft(first, screen.width);
            glScissor(left, screen.height - rows, stripLeft(end, screen.width) - left, rows);
            drawBackgroundQuad();
        }
        first = end;
    }
    glDisable(GL_SCISSOR_TEST);
    drawFloor(floor, camera);
}
