#include "runner/draw.h"

#include <algorithm>
#include <cmath>

#include "runner/runner.h"

namespace qm {

namespace {

bool g_blend = true;

const Sprite* sprite_or_null(int index) { return rt().data().sprite(index); }

int frame_of(const Sprite& s, double subimg) {
    const int n = s.number();
    if (n <= 0) return -1;
    int f = static_cast<int>(std::floor(subimg)) % n;
    return f < 0 ? f + n : f;
}

Pixel modulate(Pixel p, int colour) {
    if ((colour & 0xFFFFFF) == 0xFFFFFF) return p;
    const auto ch = [&](int shift) {
        const unsigned a = (p >> shift) & 0xFFu, b = (static_cast<unsigned>(colour) >> shift) & 0xFFu;
        return ((a * b + 127u) / 255u) << shift;
    };
    return (p & 0xFF000000u) | ch(0) | ch(8) | ch(16);
}

// Writes source pixels under the drawing state of one draw call: the alpha test, blending and the
// drawing alpha, read once per call rather than per pixel.
class PixelWriter {
public:
    explicit PixelWriter(double alpha) : alpha_(alpha), blend_(g_blend), opaque_(alpha >= 1.0) {
        const Runner& r = rt();
        minAlpha_ = r.alpha_test_enabled ? static_cast<unsigned>(std::max(0, r.alpha_test_ref)) + 1u : 1u;
    }

    void put(Pixel& dst, Pixel src) const {
        const unsigned a = pixel_alpha(src);
        if (a < minAlpha_) return;
        if (!blend_ || (a == 255 && opaque_)) {
            dst = src;
            return;
        }
        const double f = (a / 255.0) * alpha_;
        if (f >= 1.0) {
            dst = src | 0xFF000000u;
            return;
        }
        const auto mix = [&](int shift) {
            const double s = (src >> shift) & 0xFFu, d = (dst >> shift) & 0xFFu;
            return static_cast<Pixel>(std::lround(s * f + d * (1.0 - f))) << shift;
        };
        const double da = pixel_alpha(dst) / 255.0;
        const auto outA = static_cast<Pixel>(std::lround((f + da * (1.0 - f)) * 255.0));
        dst = mix(0) | mix(8) | mix(16) | (outA << 24);
    }

private:
    double alpha_;
    bool blend_;
    bool opaque_;  // drawing alpha 1: an opaque source pixel is copied
    unsigned minAlpha_ = 1;
};

}  // namespace

void gpu_set_blendenable(bool on) { g_blend = on; }

BoundingBox bounding_box(const Instance& inst, const Sprite& s) {
    const double sx = inst.image_xscale.value(), sy = inst.image_yscale.value();
    double l = inst.x.value() + (s.bboxLeft - s.xorigin) * sx;
    double r = inst.x.value() + (s.bboxRight + 1 - s.xorigin) * sx - (sx >= 0 ? 1 : -1);
    double t = inst.y.value() + (s.bboxTop - s.yorigin) * sy;
    double b = inst.y.value() + (s.bboxBottom + 1 - s.yorigin) * sy - (sy >= 0 ? 1 : -1);
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    return {l, t, r, b};
}

void blit(const Surface& src, Surface& dst, int x, int y) {
    // Row copies of the part that lies inside the target.
    const int x0 = std::max(0, x), x1 = std::min(dst.width, x + src.width);
    if (x0 >= x1) return;
    for (int row = std::max(0, -y); row < src.height && y + row < dst.height; ++row) {
        const Pixel* from = src.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(src.width) + (x0 - x);
        std::copy(from, from + (x1 - x0), &dst.at(x0, y + row));
    }
}

void draw_image(const Surface& src, int left, int top, int width, int height, double ox, double oy,
                Surface& dst, double x, double y, double xscale, double yscale, double rot, int colour,
                double alpha) {
    if (width <= 0 || height <= 0 || xscale == 0 || yscale == 0 || alpha <= 0) return;
    const double rad = rot * std::numbers::pi / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    // Forward map of a part point (u, v): scale about the origin, then rotate counter-clockwise on
    // screen (y grows down), then translate to (x, y).
    const auto fwd = [&](double u, double v, double& px, double& py) {
        const double a = (u - ox) * xscale, b = (v - oy) * yscale;
        px = x + a * c + b * s;
        py = y - a * s + b * c;
    };
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const auto& [u, v] : {std::pair{0.0, 0.0}, std::pair{double(width), 0.0}, std::pair{0.0, double(height)},
                              std::pair{double(width), double(height)}}) {
        double px, py;
        fwd(u, v, px, py);
        minX = std::min(minX, px); maxX = std::max(maxX, px);
        minY = std::min(minY, py); maxY = std::max(maxY, py);
    }
    const int x0 = std::max(0, static_cast<int>(std::floor(minX)));
    const int y0 = std::max(0, static_cast<int>(std::floor(minY)));
    const int x1 = std::min(dst.width - 1, static_cast<int>(std::ceil(maxX)));
    const int y1 = std::min(dst.height - 1, static_cast<int>(std::ceil(maxY)));
    const PixelWriter writer(alpha);
    const double invX = 1.0 / xscale, invY = 1.0 / yscale;
    if (rot == 0) {
        // Unrotated: each row has one source row, each column one source column.
        for (int py = y0; py <= y1; ++py) {
            const double v = (py + 0.5 - y) * invY + oy;
            if (v < 0 || v >= height) continue;
            const Pixel* row = &src.pixels[static_cast<std::size_t>(top + static_cast<int>(v)) *
                                           static_cast<std::size_t>(src.width)] + left;
            Pixel* out = &dst.at(0, py);
            for (int px = x0; px <= x1; ++px) {
                const double u = (px + 0.5 - x) * invX + ox;
                if (u < 0 || u >= width) continue;
                writer.put(out[px], modulate(row[static_cast<int>(u)], colour));
            }
        }
        return;
    }
    for (int py = y0; py <= y1; ++py) {
        for (int px = x0; px <= x1; ++px) {
            // Inverse map of the pixel centre.
            const double dx = px + 0.5 - x, dy = py + 0.5 - y;
            const double u = (dx * c - dy * s) * invX + ox, v = (dx * s + dy * c) * invY + oy;
            if (u < 0 || v < 0 || u >= width || v >= height) continue;
            const Pixel p = src.at(left + static_cast<int>(u), top + static_cast<int>(v));
            writer.put(dst.at(px, py), modulate(p, colour));
        }
    }
}

void draw_clear(int colour) { draw_clear_alpha(colour, 1.0); }

void draw_clear_alpha(int colour, double alpha) {
    Surface& t = rt().drawTarget();
    const auto a = static_cast<std::uint8_t>(std::clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
    std::fill(t.pixels.begin(), t.pixels.end(), make_pixel(colour, a));
}

void draw_sprite_part_ext(int sprite, double subimg, int left, int top, int width, int height, double x,
                          double y, double xscale, double yscale, int colour, double alpha) {
    const Sprite* s = sprite_or_null(sprite);
    if (!s) return;
    const int f = frame_of(*s, subimg);
    if (f < 0) return;
    left = std::max(0, left);
    top = std::max(0, top);
    width = std::min(width, s->width - left);
    height = std::min(height, s->height - top);
    Runner& r = rt();
    draw_image(s->frames[static_cast<std::size_t>(f)], left, top, width, height, 0, 0, r.drawTarget(),
               x + r.drawOffsetX(), y + r.drawOffsetY(), xscale, yscale, 0, colour, alpha);
}

void draw_sprite_part(int sprite, double subimg, int left, int top, int width, int height, double x, double y) {
    draw_sprite_part_ext(sprite, subimg, left, top, width, height, x, y, 1, 1, 16777215, 1);
}

void draw_sprite_ext(int sprite, double subimg, double x, double y, double xscale, double yscale, double rot,
                     int colour, double alpha) {
    const Sprite* s = sprite_or_null(sprite);
    if (!s) return;
    const int f = frame_of(*s, subimg);
    if (f < 0) return;
    Runner& r = rt();
    draw_image(s->frames[static_cast<std::size_t>(f)], 0, 0, s->width, s->height, s->xorigin, s->yorigin,
               r.drawTarget(), x + r.drawOffsetX(), y + r.drawOffsetY(), xscale, yscale, rot, colour, alpha);
}

void draw_sprite(int sprite, double subimg, double x, double y) {
    draw_sprite_ext(sprite, subimg, x, y, 1, 1, 0, 16777215, 1);
}

void draw_self(const Instance& i) {
    draw_sprite_ext(i.sprite_index, i.image_index.value(), i.x.value(), i.y.value(), i.image_xscale.value(),
                    i.image_yscale.value(), i.image_angle.value(), i.image_blend, i.image_alpha.value());
}

void draw_tile(const TilesetAsset& ts, int index, bool mirror, bool flip, int x, int y) {
    const int col = index % ts.columns, row = index / ts.columns;
    const int left = col * ts.tileWidth, top = row * ts.tileHeight;
    if (top + ts.tileHeight > ts.picture.height) return;
    Surface& dst = rt().drawTarget();
    // The tile's columns and rows that land inside the target.
    const int u0 = std::max(0, -x), u1 = std::min(ts.tileWidth, dst.width - x);
    const int v0 = std::max(0, -y), v1 = std::min(ts.tileHeight, dst.height - y);
    if (u0 >= u1) return;
    const PixelWriter writer(1.0);
    for (int v = v0; v < v1; ++v) {
        const int sv = flip ? ts.tileHeight - 1 - v : v;
        const Pixel* from = ts.picture.pixels.data() +
                            static_cast<std::size_t>(top + sv) * static_cast<std::size_t>(ts.picture.width) + left;
        Pixel* out = &dst.at(0, y + v);
        for (int u = u0; u < u1; ++u) writer.put(out[x + u], from[mirror ? ts.tileWidth - 1 - u : u]);
    }
}

}  // namespace qm
