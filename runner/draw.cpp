#include "runner/draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <vector>

#include "runner/fade_shader.h"
#include "runner/game_data.h"
#include "runner/palette_shader.h"
#include "runner/runner.h"
#include "runner/shader.h"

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

RowCover row_cover(const Pixel* __restrict src, int n) {
    Pixel all = ~Pixel{0}, any = 0;  // the bits every texel has, and those some texel has
#pragma GCC unroll 4
    for (int i = 0; i < n; ++i) {
        all &= src[i];
        any |= src[i];
    }
    if (pixel_alpha(any) == 0) return RowCover::Clear;
    return pixel_alpha(all) == 255 ? RowCover::Opaque : RowCover::Mixed;
}

// The texels whose alpha reaches minAlpha replace the pixels; a loop the compiler turns into
// vector selects.
[[gnu::noinline]] void copy_tested(Pixel* __restrict dst, const Pixel* __restrict src, int n, unsigned minAlpha) {
    for (int i = 0; i < n; ++i) {
        const Pixel t = src[i], d = dst[i];
        dst[i] = (t >> 24) >= minAlpha ? t : d;
    }
}

// The opaque texels replace the pixels (a vector loop); true when some texel is neither opaque
// nor clear.
[[gnu::noinline]] bool copy_opaque(Pixel* __restrict dst, const Pixel* __restrict src, int n) {
    unsigned partial = 0;
    for (int i = 0; i < n; ++i) {
        const Pixel t = src[i], d = dst[i], a = t >> 24;
        dst[i] = a == 255 ? t : d;
        partial |= static_cast<unsigned>(a - 1u < 254u);
    }
    return partial != 0;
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
        if (opaque_ && (a == 255 || !blend_)) {
            dst = src;
            return;
        }
        if (!blend_) {  // the texel replaces the pixel, with its alpha times the drawing alpha
            dst = (src & 0x00FFFFFFu) | (static_cast<Pixel>(std::lround(a * alpha_)) << 24);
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

    // A run of texels left to right. Fast paths: a row that shows nothing is skipped and an
    // opaque one at full drawing alpha is copied whole, blending or not; otherwise, with blending
    // off at full drawing alpha a texel that passes the test is copied (vector selects).
    // An opaque row is copied as it is.
    bool copiesOpaqueRows() const { return opaque_ && minAlpha_ <= 255; }

    // `cover` is the texels' when it is known (it may be of a row they are part of).
    void putRow(Pixel* dst, const Pixel* src, int n, std::optional<RowCover> known = std::nullopt) const {
        if (minAlpha_ > 255) return;  // no texel passes the test
        const RowCover cover = known ? *known : row_cover(src, n);
        if (cover == RowCover::Clear) return;  // alpha 0 never passes it
        if (copiesOpaqueRows() && cover == RowCover::Opaque) {
            std::memcpy(dst, src, static_cast<std::size_t>(n) * sizeof(Pixel));
        } else if (opaque_ && !blend_) {
            copy_tested(dst, src, n, minAlpha_);
        } else if (opaque_ && copy_opaque(dst, src, n)) {
            // Texels neither clear nor opaque are blended one by one.
            for (int i = 0; i < n; ++i)
                if (const unsigned a = pixel_alpha(src[i]); a != 255 && a != 0) put(dst[i], src[i]);
        } else if (!opaque_) {
            for (int i = 0; i < n; ++i) put(dst[i], src[i]);
        }
    }

private:
    double alpha_;
    bool blend_;
    bool opaque_;  // drawing alpha 1: an opaque source pixel is copied
    unsigned minAlpha_ = 1;
};

}  // namespace

void gpu_set_blendenable(bool on) { g_blend = on; }
bool gpu_get_blendenable() { return g_blend; }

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

namespace {

// Where a strip's texel comes from in strip mode: its page column for a page coordinate.
class ParallaxColumns {
public:
    ParallaxColumns(const ParallaxParams& p, const Surface& page)
        : p_(p), pageWidth_(page.width),
          unit_(p.mapSize == page.width && p.width == std::floor(p.width) && p.width >= 1),
          wrap_(unit_ ? static_cast<int>(p.width) : 0) {}

    // A strip of no width, or one the page holds far fewer or more times than it holds columns,
    // is drawn as it is.
    bool usable() const {
        return p_.width >= 1 && p_.width < 1e6 && p_.mapSize >= 1 && p_.mapSize < 1e6 && p_.offsetY < 1e9 &&
               p_.offsetY > -1e9;
    }
    // The shift of a row, in texels, before the margin is taken off.
    // A shift that is no number (a strip given an infinite factor) shifts nothing.
    double shift(double roomY) const {
        const double d = p_.offsetX * p_.rowFactor(roomY) - p_.offsetY;
        return std::isfinite(d) && std::fabs(d) < 1e9 ? d : 0.0;
    }
    // The page column shown at page coordinate u (in texels) with a row's shift.
    int column(double u, double shift) const {
        const double onMap = u / pageWidth_ * p_.mapSize + shift;
        double wrapped = std::fmod(onMap, p_.width);
        if (wrapped < 0) wrapped += p_.width;
        return fit(static_cast<int>(std::floor(wrapped / p_.mapSize * pageWidth_)));
    }
    // Whole texels on a page as wide as the map: columns step by one and wrap at the strip width.
    bool unit() const { return unit_; }
    int wrap() const { return wrap_; }
    int fit(int c) const {
        c %= pageWidth_;
        return c < 0 ? c + pageWidth_ : c;
    }

private:
    const ParallaxParams& p_;
    int pageWidth_;
    bool unit_;
    int wrap_;
};

// The strip mode's columns for a draw, while the shader's strip mode is on; none otherwise.
std::optional<ParallaxColumns> strip_columns(const ParallaxParams* parallax, const Surface& page) {
    std::optional<ParallaxColumns> strip;
    if (parallax) strip.emplace(*parallax, page);
    if (strip && !strip->usable()) strip.reset();
    return strip;
}

// The texel shading of draws under the current shader: the shader read once per draw call (or
// tile layer), each picture bound to the palettes at its first row under each of them, so the
// pixel loops only look up. A picture that keeps a cache is read through the palette as
// a picture already in the slots' colours; one that keeps none (a surface) through its slot
// plane, texel by texel.
class Shading {
public:
    explicit Shading(int colour) : colour_(colour), white_((colour & 0xFFFFFF) == 0xFFFFFF) {
        const int shader = shader_current();
        if (shader == PaletteShader) {
            pal_ = &palette_shader_state();
        } else if (shader == FadeShader) {
            const FadeTable& t = fade_shader_table();
            if (!t.identity) fade_ = &t;
        }
    }

    // The picture the next rows read: `part` of `src`, with the cache of that part (null for a
    // picture that keeps none, which is read whole).
    void use(const Surface& src, const PictureCache* cache, const PixelRect& part) {
        src_ = &src;
        cache_ = cache;
        part_ = part;
        halves_[0].ready = halves_[1].ready = false;
        shown_ = nullptr;
        plane_ = nullptr;
        bind_ = nullptr;
    }

    const ParallaxParams* parallax() const { return pal_ && pal_->parallax.active ? &pal_->parallax : nullptr; }
    // This row's texels go to the target as they are read.
    bool plain() const { return !plane_ && !fade_ && white_; }
    // Only the fade: a row is faded at once.
    const FadeTable* fadeOnly() const { return !plane_ && white_ ? fade_ : nullptr; }

    // The palette of a target row: the primary above the boundary row, the secondary below.
    void row(int ty) {
        if (!pal_) return;
        const bool first = ty + 0.5 < pal_->bound;
        if (halves_[first ? 0 : 1].ready && bind_ == (first ? &pal_->primary : &pal_->secondary)) return;
        const PaletteBinding& b = first ? pal_->primary : pal_->secondary;
        Half& h = halves_[first ? 0 : 1];
        if (!h.ready) bind(h, b);
        bind_ = &b;
        shown_ = h.shown;
        plane_ = h.plane;
    }
    // True when target rows ty0 to ty1 all take the same palette.
    bool onePalette(int ty0, int ty1) const { return !pal_ || (ty0 + 0.5 < pal_->bound) == (ty1 + 0.5 < pal_->bound); }
    // The cover of picture row y within the part, when the picture keeps it.
    std::optional<RowCover> cover(int y) const {
        if (!cache_) return std::nullopt;
        if (cache_->covers.empty()) {
            cache_->covers.resize(static_cast<std::size_t>(part_.height));
            for (int r = 0; r < part_.height; ++r)
                cache_->covers[static_cast<std::size_t>(r)] =
                    row_cover(&src_->pixels[index(part_.left, part_.top + r)], part_.width);
        }
        return cache_->covers[static_cast<std::size_t>(y - part_.top)];
    }
    // True when every row of the part is opaque.
    bool allOpaque() const {
        if (!cache_) return false;
        for (int r = 0; r < part_.height; ++r)
            if (cover(part_.top + r) != RowCover::Opaque) return false;
        return true;
    }
    // From a texel to the one below it.
    std::ptrdiff_t rowStride() const { return shown_ ? part_.width : src_->width; }
    // The address of texel (x, y) of the picture as this row reads it.
    const Pixel* texel(int x, int y) const {
        if (shown_)
            return &shown_->pixels[static_cast<std::size_t>(y - part_.top) * static_cast<std::size_t>(part_.width) +
                                   static_cast<std::size_t>(x - part_.left)];
        return &src_->pixels[index(x, y)];
    }
    // A texel at (x, y) of the picture, shaded.
    Pixel apply(int x, int y) const {
        Pixel p = *texel(x, y);
        if (plane_) {
            const std::uint8_t s = plane_[index(x, y)];
            if (s != PictureCache::kNoSlot && bind_->mapped[s]) p = (p & 0xFF000000u) | bind_->colour[s];
        }
        if (fade_) p = fade_->apply(p);
        return white_ ? p : modulate(p, colour_);
    }

private:
    // What rows under one palette read: the picture in its colours, or the picture and its plane.
    struct Half {
        bool ready = false;
        const Surface* shown = nullptr;
        const std::uint8_t* plane = nullptr;
        std::vector<std::uint8_t> scratch;
    };
    void bind(Half& h, const PaletteBinding& b) {
        h.ready = true;
        h.shown = nullptr;
        h.plane = nullptr;
        if (!b.bound) return;
        if (cache_) h.shown = &palette_picture(*src_, part_, *cache_, b);
        else h.plane = slot_plane(*src_, nullptr, b.keySet, h.scratch);
    }
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(src_->width) + static_cast<std::size_t>(x);
    }

    int colour_;
    bool white_;
    const PaletteShaderState* pal_ = nullptr;
    const FadeTable* fade_ = nullptr;
    const Surface* src_ = nullptr;
    const PictureCache* cache_ = nullptr;
    PixelRect part_;
    std::array<Half, 2> halves_;
    const Surface* shown_ = nullptr;
    const std::uint8_t* plane_ = nullptr;
    const PaletteBinding* bind_ = nullptr;
};

// A run of neighbouring columns of one picture row: column, column + step, ... (step 1 or -1).
struct ColumnRun {
    int column, length, step;
};

// Writes picture runs to target rows through a draw's shading and writer.
class RunWriter {
public:
    RunWriter(Shading& shade, const PixelWriter& writer) : shade_(shade), writer_(writer) {}

    void write(Pixel* out, const ColumnRun& run, int y) {
        const auto n = static_cast<std::size_t>(run.length);
        if (shade_.plain() || shade_.fadeOnly()) {
            const Pixel* texels = shade_.texel(run.step > 0 ? run.column : run.column - run.length + 1, y);
            if (run.step < 0) {  // mirrored: the texels reversed into a row first
                mirrored_.resize(n);
                std::reverse_copy(texels, texels + n, mirrored_.begin());
                texels = mirrored_.data();
            }
            if (const FadeTable* fade = shade_.fadeOnly()) {
                faded_.resize(n);
                fade->applyRow(faded_.data(), texels, run.length);
                texels = faded_.data();
            }
            writer_.putRow(out, texels, run.length, shade_.cover(y));
            return;
        }
        for (int i = 0, c = run.column; i < run.length; ++i, c += run.step) writer_.put(out[i], shade_.apply(c, y));
    }

private:
    Shading& shade_;
    const PixelWriter& writer_;
    std::vector<Pixel> mirrored_, faded_;
};

struct Placement {
    double x, y, ox, oy, invX, invY;
    int left, top, width, height;

    double u(int px) const { return (px + 0.5 - x) * invX + ox; }  // part column at a pixel centre
    double v(int py) const { return (py + 0.5 - y) * invY + oy; }
    bool inU(double u) const { return u >= 0 && u < width; }
};

// The picture columns an unrotated draw's target row shows, left to right, as runs: the whole
// row at a scale of one, a column a pixel at other scales; in strip mode wrapped at the strip's
// width (runs up to the wrap on a page as wide as the map, a column a pixel otherwise).
class RowColumns {
public:
    RowColumns(const Placement& at, const ParallaxColumns* strip, double shift, int x0)
        : at_(at), strip_(strip), shift_(shift), unitX_(std::fabs(at.invX) == 1.0), dir_(at.invX > 0 ? 1 : -1) {
        const double u0 = at.u(x0);
        if (strip && unitX_ && strip->unit()) {
            wrap_ = strip->wrap();
            c_ = static_cast<int>(std::floor(at.left + u0 + shift)) % wrap_;
            if (c_ < 0) c_ += wrap_;
        } else {
            c_ = at.left + static_cast<int>(std::floor(u0));
        }
    }

    // The run at target column px, at most `most` long.
    ColumnRun at(int px, int most, int pageWidth) {
        if (wrap_ > 0) {
            const bool onPage = wrap_ <= pageWidth;  // no column beyond the page
            const int sc = onPage ? c_ : strip_->fit(c_);
            const int n = onPage ? std::min(most, dir_ > 0 ? wrap_ - c_ : c_ + 1) : 1;
            c_ += dir_ * n;
            if (c_ >= wrap_) c_ = 0;
            else if (c_ < 0) c_ = wrap_ - 1;
            return {sc, n, dir_};
        }
        if (strip_) return {strip_->column(at_.left + at_.u(px), shift_), 1, 1};
        if (unitX_) return {c_, most, dir_};
        return {at_.left + std::clamp(static_cast<int>(at_.u(px)), 0, at_.width - 1), 1, 1};
    }

private:
    const Placement& at_;
    const ParallaxColumns* strip_;
    double shift_;
    bool unitX_;
    int dir_;
    int wrap_ = 0;  // strip mode in whole texels: the strip's width
    int c_;         // the next run's column
};

// An unrotated draw: each target row has one source row, each target column one source column.
void draw_unrotated(const Surface& src, const Placement& at, int x0, int x1, int y0, int y1, Surface& dst,
                    Shading& shade, const PixelWriter& writer) {
    // The covered columns: u is monotonic, so trimming the ends leaves a run.
    while (x0 <= x1 && !at.inU(at.u(x0))) ++x0;
    while (x1 >= x0 && !at.inU(at.u(x1))) --x1;
    if (x0 > x1) return;
    const std::optional<ParallaxColumns> strip = strip_columns(shade.parallax(), src);
    const double roomTop = -rt().drawOffsetY();
    RunWriter runs(shade, writer);
    for (int py = y0; py <= y1; ++py) {
        const double v = at.v(py);
        if (v < 0 || v >= at.height) continue;
        shade.row(py);
        const int sy = at.top + static_cast<int>(v);
        Pixel* out = &dst.at(0, py);
        RowColumns columns(at, strip ? &*strip : nullptr, strip ? strip->shift(py + 0.5 + roomTop) : 0.0, x0);
        for (int px = x0; px <= x1;) {
            const ColumnRun run = columns.at(px, x1 - px + 1, src.width);
            runs.write(out + px, run, sy);
            px += run.length;
        }
    }
}

}  // namespace

void draw_image(const Surface& src, const PictureCache* cache, int left, int top, int width, int height,
                double ox, double oy, Surface& dst, double x, double y, double xscale, double yscale, double rot,
                int colour, double alpha) {
    if (width <= 0 || height <= 0 || xscale == 0 || yscale == 0 || !(alpha > 0)) return;
    // A place, scale or angle that is no number, or far off any target, draws nothing.
    for (const double v : {x, y, xscale, yscale, rot, ox, oy})
        if (!std::isfinite(v) || std::fabs(v) > 1e9) return;
    // A whole turn is no turn: the player's still sprites carry an angle of 360.
    const double turn = std::fmod(rot, 360.0);
    const double rad = turn * std::numbers::pi / 180.0;
    const double c = turn == 0 ? 1.0 : std::cos(rad), s = turn == 0 ? 0.0 : std::sin(rad);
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
    if (x0 > x1 || y0 > y1) return;
    const PixelWriter writer(alpha);
    Shading shade(colour);
    shade.use(src, cache, whole(src));
    const Placement at{x, y, ox, oy, 1.0 / xscale, 1.0 / yscale, left, top, width, height};
    if (turn == 0) {
        draw_unrotated(src, at, x0, x1, y0, y1, dst, shade, writer);
        return;
    }
    const std::optional<ParallaxColumns> strip = strip_columns(shade.parallax(), src);
    const double roomTop = -rt().drawOffsetY();
    for (int py = y0; py <= y1; ++py) {
        shade.row(py);
        const double shift = strip ? strip->shift(py + 0.5 + roomTop) : 0.0;
        for (int px = x0; px <= x1; ++px) {
            // Inverse map of the pixel centre.
            const double dx = px + 0.5 - x, dy = py + 0.5 - y;
            const double u = (dx * c - dy * s) * at.invX + ox, v = (dx * s + dy * c) * at.invY + oy;
            if (u < 0 || v < 0 || u >= width || v >= height) continue;
            const int sc = strip ? strip->column(left + u, shift) : left + static_cast<int>(u);
            writer.put(dst.at(px, py), shade.apply(sc, top + static_cast<int>(v)));
        }
    }
}

void draw_clear(int colour) { draw_clear_alpha(colour, 1.0); }

void draw_clear_alpha(int colour, double alpha) {
    const auto a = static_cast<std::uint8_t>(std::clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
    rt().clear_target(make_pixel(colour, a));
}

void fill_surface(Surface& s, Pixel colour) {
    if (s.empty()) return;
    // One row filled, then copied row by row: copies go wider a step than fills do.
    const auto width = static_cast<std::size_t>(s.width);
    std::fill_n(s.pixels.begin(), width, colour);
    for (std::size_t at = width; at < s.pixels.size(); at += width)
        std::memcpy(&s.pixels[at], s.pixels.data(), width * sizeof(Pixel));
}

namespace {

// A sprite's image and its cache; null when the sprite or the image does not exist.
const Surface* sprite_image(const Sprite& s, double subimg, const PictureCache*& cache) {
    const int f = frame_of(s, subimg);
    if (f < 0) return nullptr;
    if (s.framePalette.size() != s.frames.size()) s.framePalette.resize(s.frames.size());
    cache = &s.framePalette[static_cast<std::size_t>(f)];
    return &s.frames[static_cast<std::size_t>(f)];
}

}  // namespace

void draw_sprite_part_ext(int sprite, double subimg, int left, int top, int width, int height, double x,
                          double y, double xscale, double yscale, int colour, double alpha) {
    const Sprite* s = sprite_or_null(sprite);
    if (!s) return;
    const PictureCache* cache = nullptr;
    const Surface* image = sprite_image(*s, subimg, cache);
    if (!image) return;
    // The part inside the image; a part reaching past the left or top edge loses that much.
    if (left < 0) { width += left; x -= left * xscale; left = 0; }
    if (top < 0) { height += top; y -= top * yscale; top = 0; }
    width = std::min(width, s->width - left);
    height = std::min(height, s->height - top);
    Runner& r = rt();
    draw_image(*image, cache, left, top, width, height, 0, 0, r.drawTarget(), x + r.drawOffsetX(),
               y + r.drawOffsetY(), xscale, yscale, 0, colour, alpha);
}

void draw_sprite_part(int sprite, double subimg, int left, int top, int width, int height, double x, double y) {
    draw_sprite_part_ext(sprite, subimg, left, top, width, height, x, y, 1, 1, 16777215, 1);
}

void draw_sprite_ext(int sprite, double subimg, double x, double y, double xscale, double yscale, double rot,
                     int colour, double alpha) {
    const Sprite* s = sprite_or_null(sprite);
    if (!s) return;
    const PictureCache* cache = nullptr;
    const Surface* image = sprite_image(*s, subimg, cache);
    if (!image) return;
    Runner& r = rt();
    draw_image(*image, cache, 0, 0, s->width, s->height, s->xorigin, s->yorigin, r.drawTarget(),
               x + r.drawOffsetX(), y + r.drawOffsetY(), xscale, yscale, rot, colour, alpha);
}

void draw_sprite(int sprite, double subimg, double x, double y) {
    draw_sprite_ext(sprite, subimg, x, y, 1, 1, 0, 16777215, 1);
}

void draw_self(const Instance& i) {
    draw_sprite_ext(i.sprite_index, i.image_index.value(), i.x.value(), i.y.value(), i.image_xscale.value(),
                    i.image_yscale.value(), i.image_angle.value(), i.image_blend, i.image_alpha.value());
}

void draw_surface(int surface, double x, double y) {
    Runner& r = rt();
    if (r.surface_is_clear(surface)) return;  // a clear texel is never drawn
    const Surface* src = r.surface_to_read(surface);
    if (!src) return;
    Surface& dst = r.drawTarget();
    const double px = x + r.drawOffsetX(), py = y + r.drawOffsetY();
    // A surface onto itself reads what it is writing: draw a copy.
    if (src == &dst) {
        const Surface copy = *src;
        draw_image(copy, nullptr, 0, 0, copy.width, copy.height, 0, 0, dst, px, py, 1, 1, 0, 16777215, 1);
        return;
    }
    draw_image(*src, nullptr, 0, 0, src->width, src->height, 0, 0, dst, px, py, 1, 1, 0, 16777215, 1);
}

struct TileDrawer::Layer {
    explicit Layer(const TilesetAsset& ts) : ts(ts), dst(rt().drawTarget()), writer(1.0), shade(16777215) {
        const int tiles = ts.columns * (ts.picture.height / ts.tileHeight);
        if (ts.tilePalette.size() != static_cast<std::size_t>(std::max(tiles, 0)))
            ts.tilePalette.resize(static_cast<std::size_t>(std::max(tiles, 0)));
    }

    const TilesetAsset& ts;
    Surface& dst;
    const PixelWriter writer;
    Shading shade;
    RunWriter runs{shade, writer};
};

TileDrawer::TileDrawer(const TilesetAsset& ts) : layer_(std::make_unique<Layer>(ts)) {}
TileDrawer::~TileDrawer() = default;

void TileDrawer::draw(int index, bool mirror, bool flip, int x, int y) {
    const TilesetAsset& ts = layer_->ts;
    const int col = index % ts.columns, row = index / ts.columns;
    const int left = col * ts.tileWidth, top = row * ts.tileHeight;
    if (index < 0 || top + ts.tileHeight > ts.picture.height) return;
    Surface& dst = layer_->dst;
    // The tile's columns and rows that land inside the target.
    const int u0 = std::max(0, -x), u1 = std::min(ts.tileWidth, dst.width - x);
    const int v0 = std::max(0, -y), v1 = std::min(ts.tileHeight, dst.height - y);
    if (u0 >= u1) return;
    Shading& shade = layer_->shade;
    shade.use(ts.picture, &ts.tilePalette[static_cast<std::size_t>(index)], {left, top, ts.tileWidth, ts.tileHeight});
    const auto source_row = [&](int v) { return top + (flip ? ts.tileHeight - 1 - v : v); };
    shade.row(y + v0);
    if (!mirror && shade.plain() && shade.onePalette(y + v0, y + v1 - 1)) {
        if (layer_->writer.copiesOpaqueRows() && shade.allOpaque()) {
            // A whole opaque tile: its rows copied as they are, with no look at them.
            const std::ptrdiff_t step = (flip ? -1 : 1) * shade.rowStride();
            const Pixel* from = shade.texel(left + u0, source_row(v0));
            for (int v = v0; v < v1; ++v, from += step)
                std::memcpy(&dst.at(x + u0, y + v), from, static_cast<std::size_t>(u1 - u0) * sizeof(Pixel));
            return;
        }
        // A plain tile: each row copied as the palette shows it, by its known cover.
        for (int v = v0; v < v1; ++v)
            layer_->writer.putRow(&dst.at(x + u0, y + v), shade.texel(left + u0, source_row(v)), u1 - u0,
                                  shade.cover(source_row(v)));
        return;
    }
    const ColumnRun run = mirror ? ColumnRun{left + ts.tileWidth - 1 - u0, u1 - u0, -1} : ColumnRun{left + u0, u1 - u0, 1};
    for (int v = v0; v < v1; ++v) {
        shade.row(y + v);
        layer_->runs.write(&dst.at(x + u0, y + v), run, source_row(v));
    }
}

void draw_tile(const TilesetAsset& ts, int index, bool mirror, bool flip, int x, int y) {
    TileDrawer(ts).draw(index, mirror, flip, x, y);
}

}  // namespace qm
