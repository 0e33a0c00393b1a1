/*
 * Turns text sources for pixel art, glyphs, fonts, pictures and palettes into pixel surfaces.
 * Source reduces a file to numbered, trimmed lines, and a reader walks them in order: art, glyph
 * and palette readers fill a structure, while a picture runs each command on its canvas as it is
 * read. Fonts and pictures call the other readers for files named relative to their own. Colour
 * names and a picture's glyphs must therefore stand above the lines that use them. The first fault
 * throws a SourceError with the file and, where known, the line, so no partial result is returned.
 */
#include "tools/sprite_source.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <optional>
#include <sstream>

namespace qm::sprites {

namespace fs = std::filesystem;

SourceError::SourceError(const fs::path& file_, int line_, const std::string& what)
    : std::runtime_error(file_.string() + (line_ > 0 ? ":" + std::to_string(line_) : std::string()) + ": " + what),
      file(file_), line(line_) {}

namespace {

constexpr char kTransparent = '.';
constexpr char kComment = ';';
constexpr char kInk = '#';

struct Line {
    // Counted from 1 over the lines of the file, skipped ones included, so it matches what an
    // editor shows.
    int number = 0;
    std::string text;  // without the blanks round it
};

// A source's meaningful lines, read one after another.
class Source {
public:
    // Binary mode can leave a '\r' at the end of a line, so it is trimmed along with the blanks.
    // Blank lines are dropped here because the readers take the first word of a line without
    // checking that there is one. A ';' begins a comment only as the first visible character;
    // further along it is part of the text.
    explicit Source(fs::path file) : file_(std::move(file)) {
        std::ifstream in(file_, std::ios::binary);
        if (!in) throw SourceError(file_, 0, "cannot be read");
        std::string text;
        for (int number = 1; std::getline(in, text); ++number) {
            const auto first = text.find_first_not_of(" \t\r");
            if (first == std::string::npos || text[first] == kComment) continue;
            const auto last = text.find_last_not_of(" \t\r");
            lines_.push_back(Line{number, text.substr(first, last - first + 1)});
        }
    }

    const fs::path& file() const { return file_; }
    const std::vector<Line>& lines() const { return lines_; }
    // Names resolve against the source's own directory, not the working directory, so a build may
    // run from anywhere.
    fs::path beside(const std::string& name) const { return file_.parent_path() / name; }

    // Callers depend on this never returning: they go on to dereference an iterator or optional
    // that is only valid when the check before it passed.
    [[noreturn]] void fail(const Line& line, const std::string& what) const {
        throw SourceError(file_, line.number, what);
    }
    [[noreturn]] void fail(const std::string& what) const { throw SourceError(file_, 0, what); }

private:
    fs::path file_;
    // Filled only in the constructor. Readers keep pointers to single lines (frameLine, glyphLine,
    // cellLine) for later messages, and those stay valid because the vector does not grow
    // afterwards.
    std::vector<Line> lines_;
};

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The text after the line's first `count` words.
std::string rest_after(const std::string& text, std::size_t count) {
    // Steps over one word per round, first its leading blanks and then its letters. With a count
    // of 5, "text 4 8 2 left A  B" gives "A  B": the two blanks inside survive, which joining the
    // result of words() would lose. A line with no more than `count` words gives an empty string.
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        at = text.find_first_not_of(" \t", at);
        at = text.find_first_of(" \t", at);
        if (at == std::string::npos) return {};
    }
    at = text.find_first_not_of(" \t", at);
    return at == std::string::npos ? std::string() : text.substr(at);
}

std::string describe(char c) {
    // Compared as unsigned, because a byte above 0x7F may be negative as a plain char and would
    // then be reported with the wrong number.
    const auto code = static_cast<unsigned char>(c);
    if (code == '\t') return "a tab";
    if (code == ' ') return "a space";
    if (code < 0x20 || code >= 0x7F) return "byte " + std::to_string(code);
    return std::string("'") + c + "'";
}

// Excludes the space as well as control characters. Bytes above 0x7F fail one of the two tests
// whether char is signed or not.
bool printable(char c) { return c > ' ' && c < 0x7F; }

// Accepts a word only if std::stoi consumed the whole of it: "12px" stops after 2 characters and
// is refused. Words that are no number, or too large for an int, throw in stoi and reach the same
// message through used = 0. Negative numbers pass.
int whole_number(const Source& src, const Line& line, const std::string& word, const char* what) {
    int value = 0;
    std::size_t used = 0;
    try {
        value = std::stoi(word, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != word.size())
        src.fail(line, std::string(what) + " must be a whole number, not '" + word + "'");
    return value;
}

int positive_number(const Source& src, const Line& line, const std::string& word, const char* what) {
    const int value = whole_number(src, line, word, what);
    if (value <= 0) src.fail(line, std::string(what) + " must be above 0, not " + word);
    return value;
}

// "#rrggbb" or "#rrggbbaa" in the runner's pixel order.
std::optional<Pixel> hex_colour(const std::string& word) {
    // The size counts the '#', so 7 is a colour without alpha and 9 one with it. Anything else
    // gives nullopt rather than an error, which lets callers go on to treat the word as a name.
    if ((word.size() != 7 && word.size() != 9) || word[0] != '#') return std::nullopt;
    // Checked beforehand because std::stoul would accept a sign, as in "+5", or stop quietly at
    // the first bad digit.
    if (!std::all_of(word.begin() + 1, word.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    const auto byte = [&](std::size_t at) { return static_cast<Pixel>(std::stoul(word.substr(at, 2), nullptr, 16)); };
    const Pixel alpha = word.size() == 9 ? byte(7) : 255;
    // Red goes in the lowest byte and alpha in the highest: "#102030" has no alpha digits, takes
    // 255, and becomes 0xFF302010.
    return byte(1) | (byte(3) << 8) | (byte(5) << 16) | (alpha << 24);
}

Pixel need_hex_colour(const Source& src, const Line& line, const std::string& word) {
    const auto c = hex_colour(word);
    if (!c) src.fail(line, "'" + word + "' is not a colour (#rrggbb or #rrggbbaa)");
    return *c;
}

// The count includes the command word itself, so "wrap" needs 1 and "colour NAME #rrggbb" needs 3.
void need_words(const Source& src, const Line& line, const std::vector<std::string>& w, std::size_t count,
                const char* form) {
    if (w.size() != count) src.fail(line, std::string("expected \"") + form + "\"");
}

// Colours by name, for pictures and fonts.
class Colours {
public:
    void define(const Source& src, const Line& line, const std::vector<std::string>& w) {
        need_words(src, line, w, 3, "colour NAME #rrggbb");
        // get() tries a word as a hex colour first, so a name of that form could never be looked
        // up.
        if (hex_colour(w[1])) src.fail(line, "a colour's name cannot itself be a colour: '" + w[1] + "'");
        // Defining a name again replaces its colour for the lines that follow; what has already
        // been read or drawn keeps the old one.
        names_[w[1]] = need_hex_colour(src, line, w[2]);
    }
    // "colours FILE": every slot of the .palette beside the source, by its name.
    void import(const Source& src, const Line& line, const std::vector<std::string>& w) {
        need_words(src, line, w, 2, "colours FILE.palette");
        // A name stands for the first of the slot's rows, its key colour. read_palette gives every
        // slot at least one row, so front() is valid. Imported names replace earlier ones that are
        // equal.
        for (const PaletteSlot& slot : read_palette(src.beside(w[1])).slots) names_[slot.name] = slot.rows.front();
    }
    Pixel get(const Source& src, const Line& line, const std::string& word) const {
        if (const auto c = hex_colour(word)) return *c;
        const auto it = names_.find(word);
        if (it == names_.end()) src.fail(line, "'" + word + "' is neither a colour (#rrggbb) nor a colour named above");
        return it->second;
    }

private:
    std::map<std::string, Pixel> names_;
};

// --- drawing ----------------------------------------------------------------------------------

void put(Surface& dst, int x, int y, Pixel p) {
    // The shapes, stamps and text all write through here, so they need no clipping of their own
    // and may start or end outside the surface. A fully transparent pixel leaves what is there
    // instead of erasing it, which is what lets stamped art keep its background.
    if (x < 0 || y < 0 || x >= dst.width || y >= dst.height || pixel_alpha(p) == 0) return;
    // Replaces the pixel, alpha included, with no blending: #ff000080 over an opaque pixel leaves
    // a half-transparent red one.
    dst.at(x, y) = p;
}

void fill_rect(Surface& dst, int x, int y, int w, int h, Pixel p) {
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx) put(dst, xx, yy, p);
}

// Each of the four bytes, alpha too, is interpolated by itself: 0x10 and 0x30 at t = 0.5 give
// 0x20. t must lie within 0 to 1, since a result outside 0 to 255 would spill into the
// neighbouring byte.
Pixel mix(Pixel a, Pixel b, double t) {
    Pixel out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= static_cast<Pixel>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

// 4 x 4 ordered dither thresholds, in sixteenths.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Rows top..bottom-1 go from `from` to `to` in `bands` flat colours, dithered where they meet.
void gradient(Surface& dst, int top, int bottom, Pixel from, Pixel to, int bands) {
    // One less than the number of rows, so that the last row reaches `to` exactly. The max avoids
    // dividing by 0 when there is a single row.
    const int rows = std::max(1, bottom - top - 1);
    for (int y = top; y < bottom; ++y) {
        // The position measured in bands; its whole part is the band and its fraction says how far
        // the next one has come through. With rows 0 to 8 and 3 bands, row 3 lies at 3 / 8 * 2 =
        // 0.75: band 0, three quarters of the way to band 1.
        const double along = static_cast<double>(y - top) / rows * (bands - 1);
        const int band = static_cast<int>(along);
        const double frac = along - band;
        for (int x = 0; x < dst.width; ++x) {
            // The fraction in sixteenths is held against the threshold for this pixel. For 0.75
            // that is 12, and row 3 of the table has 15, 7, 13, 5, so two pixels in four take the
            // next band. A fraction of 0 passes no threshold and leaves the row flat.
            const int pick = std::min(bands - 1, band + (frac * 16 > kBayer[y & 3][x & 3] + 0.5 ? 1 : 0));
            // The picked band is turned back into a share of the way between the end colours. With
            // one band there is no such share, and the area is filled with `from`.
            put(dst, x, y, mix(from, to, bands > 1 ? static_cast<double>(pick) / (bands - 1) : 0));
        }
    }
}

// Rows top..bottom-1 shared evenly among the colours, in order, dithered where two meet. Unlike
// a gradient it paints only the colours given, so a palette can name every one.
void bands(Surface& dst, int top, int bottom, const std::vector<Pixel>& colours) {
    // Must be at least 1, or the clamp below would get an upper limit under its lower one. The
    // "bands" command sees to it by asking for four words or more.
    const int n = static_cast<int>(colours.size());
    const double rows = std::max(1, bottom - top);
    for (int y = top; y < bottom; ++y) {
        // Where the row lies between the middles of the bands.
        const double along = std::clamp((y - top + 0.5) / rows * n - 0.5, 0.0, n - 1.0);
        // With 2 colours over rows 0 to 7, rows 0 and 1 clamp to 0 and rows 6 and 7 to 1, so they
        // stay flat. Row 2 lies at 2.5 / 8 * 2 - 0.5 = 0.125, where one pixel in four already
        // takes the second colour.
        const int band = static_cast<int>(along);
        const double frac = along - band;
        for (int x = 0; x < dst.width; ++x) {
            const int pick = std::min(n - 1, band + (frac * 16 > kBayer[y & 3][x & 3] + 0.5 ? 1 : 0));
            put(dst, x, y, colours[static_cast<std::size_t>(pick)]);
        }
    }
}

// Reproducible random numbers for scattered marks, the same for one seed.
class Scatter {
public:
    explicit Scatter(unsigned seed) : state_(seed) {}
    std::uint32_t next() {
        // Unsigned 32-bit arithmetic wraps the same way on every platform, which keeps pictures
        // identical between builds. Another constant, or another number of calls per mark, would
        // move the marks of existing pictures.
        state_ = state_ * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so the lowest eight are
        // dropped and the next 24 returned.
        return (state_ >> 8) & 0xFFFFFF;
    }
    // Gives 0 to n - 1. An n of 0 or less counts as 1 and gives 0, so an area with no rows puts
    // its marks on its top line instead of dividing by 0.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(std::max(1, n))); }

private:
    std::uint32_t state_;
};

// Short level strokes of `length` pixels at reproducible places (ripples on water, grass on a
// moor); a stroke that runs off the right edge goes on at the left.
void dashes(Surface& dst, int count, unsigned seed, int top, int bottom, int length, Pixel p) {
    Scatter rnd(seed);
    for (int i = 0; i < count; ++i) {
        // x is drawn before y, in two separate statements: the order decides where the marks fall
        // for a given seed.
        const int x = rnd.below(dst.width);
        const int y = top + rnd.below(bottom - top);
        // The wrap is done here for each pixel, so strokes cross the side edge whether or not the
        // picture has a "wrap" line.
        for (int k = 0; k < length; ++k) put(dst, (x + k) % dst.width, y, p);
    }
}

// The limit is r * r + r rather than r * r, which rounds the outline out. Radius 2 has limit 6:
// (2, 1) with 5 is inside and (2, 2) with 8 is not, giving a 5 x 5 square without its corners.
// Radius 0 is one pixel and a negative radius draws nothing.
void disc(Surface& dst, int cx, int cy, int r, Pixel p) {
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x)
            if (x * x + y * y <= r * r + r) put(dst, cx + x, cy + y, p);
}

// Single-pixel stars at reproducible places; every eighth one a small cross.
void stars(Surface& dst, int count, unsigned seed, int top, int bottom, Pixel p) {
    Scatter rnd(seed);
    for (int i = 0; i < count; ++i) {
        const int x = rnd.below(dst.width);
        const int y = top + rnd.below(bottom - top);
        put(dst, x, y, p);
        // Passes for i = 7, 15, 23 and so on, the last star of each group of eight.
        if (i % 8 != 7) continue;
        for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
            const int nx = x + dx, ny = y + dy;
            // The bounds are tested here as well as in put() because the arm is mixed half and
            // half with the pixel beneath it, and that pixel is read first.
            if (nx >= 0 && ny >= 0 && nx < dst.width && ny < dst.height) put(dst, nx, ny, mix(dst.at(nx, ny), p, 0.5));
        }
    }
}

// The ground below a skyline of two waves, from the skyline to the picture's bottom.
void hills(Surface& dst, int base, int amp1, int period1, int amp2, int period2, int phase, Pixel p) {
    constexpr double tau = 2 * std::numbers::pi;
    for (int x = 0; x < dst.width; ++x) {
        // The phase shifts both waves together. If both periods divide the picture's width, the
        // skyline at the right edge meets the one at the left.
        const double u = x + phase;
        // y grows downwards, so a positive wave raises the ground. The periods are divisors and
        // must not be 0; the caller takes them through positive_number. A top above the picture is
        // harmless, since put() clips it.
        const int top = base - static_cast<int>(std::lround(amp1 * std::sin(tau * u / period1) +
                                                            amp2 * std::sin(tau * u / period2 + 1.0)));
        for (int y = top; y < dst.height; ++y) put(dst, x, y, p);
    }
}

// Mirroring changes where a column lands, not which one is read: in art 16 wide, column 0 goes to
// x + 15. The art therefore covers the same area either way.
void stamp(Surface& dst, const Surface& art, int x, int y, bool mirror) {
    for (int yy = 0; yy < art.height; ++yy)
        for (int xx = 0; xx < art.width; ++xx)
            put(dst, x + (mirror ? art.width - 1 - xx : xx), y + yy, art.at(xx, yy));
}

// --- text -------------------------------------------------------------------------------------

struct TextStyle {
    // Without an "ink" line text is opaque white from top to bottom.
    Pixel inkTop = 0xFFFFFFFFu, inkBottom = 0xFFFFFFFFu;
    // Empty means not drawn. "outline none" and "shadow none" return to that after an earlier line
    // has set a colour.
    std::optional<Pixel> outline, shadow;
    int shadowDx = 1, shadowDy = 1;
};

// Reads a style line into `style`; false when the line is not one.
bool read_style(const Source& src, const Line& line, const std::vector<std::string>& w, const Colours& colours,
                TextStyle& style) {
    if (w[0] == "ink") {
        if (w.size() != 2 && w.size() != 3) src.fail(line, "expected \"ink COLOUR [BOTTOM-COLOUR]\"");
        style.inkTop = colours.get(src, line, w[1]);
        // A single colour sets the bottom too, so that the second colour of an earlier "ink" line
        // does not linger.
        style.inkBottom = w.size() == 3 ? colours.get(src, line, w[2]) : style.inkTop;
    } else if (w[0] == "outline") {
        need_words(src, line, w, 2, "outline COLOUR|none");
        style.outline = w[1] == "none" ? std::nullopt : std::optional(colours.get(src, line, w[1]));
    } else if (w[0] == "shadow") {
        // Has to come before the four-word check below, which would refuse the short form.
        if (w.size() == 2 && w[1] == "none") {
            style.shadow.reset();
            return true;
        }
        need_words(src, line, w, 4, "shadow COLOUR DX DY|none");
        style.shadow = colours.get(src, line, w[1]);
        style.shadowDx = whole_number(src, line, w[2], "the shadow's DX");
        style.shadowDy = whole_number(src, line, w[3], "the shadow's DY");
    } else {
        return false;
    }
    return true;
}

struct GlyphSource {
    // Kept only so that a missing glyph can be reported with the name of the glyph file as well as
    // the line that asked for it.
    fs::path file;
    GlyphSet set;
};

const Glyph& glyph_for(const GlyphSource& glyphs, char c, const Source& src, const Line& line) {
    const auto it = glyphs.set.glyphs.find(c);
    if (it == glyphs.set.glyphs.end())
        src.fail(line, "there is no glyph for " + describe(c) + " in " + glyphs.file.filename().string());
    return it->second;
}

// Each glyph counts its width and one unit of space, and the space after the last is taken off
// again. Widths 3 and 5 at scale 2 give (4 + 6 - 1) * 2 = 18 pixels. Empty text would come to -1,
// hence the max.
int text_width(const GlyphSource& glyphs, const std::string& text, int scale, const Source& src, const Line& line) {
    int units = 0;
    for (char c : text) units += glyph_for(glyphs, c, src, line).width + 1;
    return std::max(0, units - 1) * scale;
}

// Draws text with its ink's top-left at (x, y): one unit of space between glyphs, the ink
// shaded from top to bottom by glyph row, a one-pixel outline round it and a shadow under both.
void draw_text(Surface& dst, const GlyphSource& glyphs, const std::string& text, int x, int y, int scale,
               const TextStyle& style, const Source& src, const Line& line) {
    // The 2 is one pixel of rim on either side, at any scale. The text is first laid out in this
    // area and painted afterwards, because the outline and shadow of one glyph depend on the ink
    // of its neighbours.
    const int width = text_width(glyphs, text, scale, src, line) + 2;
    const int height = glyphs.set.height * scale + 2;
    // The ink's glyph row (0 up) or -1, over the text's area plus a one-pixel rim.
    std::vector<int> inkRow(static_cast<std::size_t>(width * height), -1);
    const auto cell = [&](int cx, int cy) -> int& { return inkRow[static_cast<std::size_t>(cy * width + cx)]; };
    // Starts at 1 to leave the rim's column free; the rows below start at 1 for the same reason.
    int penX = 1;
    for (char c : text) {
        const Glyph& g = glyph_for(glyphs, c, src, line);
        for (int row = 0; row < glyphs.set.height; ++row)
            for (int col = 0; col < g.width; ++col)
                if (g.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] == kInk)
                    for (int sy = 0; sy < scale; ++sy)
                        for (int sx = 0; sx < scale; ++sx) cell(penX + col * scale + sx, 1 + row * scale + sy) = row;
        // The space between glyphs grows with the scale: after a glyph 3 wide at scale 2 the pen
        // moves 8 pixels.
        penX += (g.width + 1) * scale;
    }
    // The bounds test comes first because rimmed() asks about neighbours that may lie one cell
    // outside the area.
    const auto inked = [&](int cx, int cy) { return cx >= 0 && cy >= 0 && cx < width && cy < height && cell(cx, cy) >= 0; };
    // A cell belongs to the outline if it has no ink itself but touches some, diagonally included.
    // Without an outline this is false everywhere, so the shadow then follows the ink alone.
    const auto rimmed = [&](int cx, int cy) {
        if (!style.outline || inked(cx, cy)) return false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (inked(cx + dx, cy + dy)) return true;
        return false;
    };
    // Takes off the rim again, so that the first cell inside it falls on (x, y).
    const int left = x - 1, top = y - 1;
    // The shadow is finished for the whole text before any ink or outline is painted. Done glyph
    // by glyph, it could fall on top of the letter before.
    if (style.shadow)
        for (int cy = 0; cy < height; ++cy)
            for (int cx = 0; cx < width; ++cx)
                if (inked(cx, cy) || rimmed(cx, cy)) put(dst, left + cx + style.shadowDx, top + cy + style.shadowDy, *style.shadow);
    // The last glyph row must give a share of exactly 1 to reach inkBottom: at height 7, row 3 is
    // 3 / 6, halfway. The max covers glyphs a single row high.
    const int rows = std::max(1, glyphs.set.height - 1);
    for (int cy = 0; cy < height; ++cy)
        for (int cx = 0; cx < width; ++cx) {
            if (inked(cx, cy))
                put(dst, left + cx, top + cy,
                    mix(style.inkTop, style.inkBottom, static_cast<double>(cell(cx, cy)) / rows));
            else if (rimmed(cx, cy))
                put(dst, left + cx, top + cy, *style.outline);
        }
}

// Glyphs for drawing text; a space, when the set has none, is a gap three units wide.
GlyphSource load_glyphs(const Source& src, const Line& line, const std::vector<std::string>& w) {
    need_words(src, line, w, 2, "glyphs FILE");
    const fs::path file = src.beside(w[1]);
    GlyphSource glyphs{file, read_glyphs(file)};
    constexpr int kSpaceWidth = 3;
    // read_glyphs accepts only visible characters, so the space comes from here; without it
    // glyph_for() would fail at the first blank in a text. It needs the set's full number of rows,
    // since draw_text reads that many from any glyph.
    glyphs.set.glyphs.try_emplace(
        ' ', Glyph{kSpaceWidth, std::vector<std::string>(static_cast<std::size_t>(glyphs.set.height),
                                                         std::string(kSpaceWidth, kTransparent))});
    return glyphs;
}

// --- pictures ---------------------------------------------------------------------------------

struct PictureState {
    // Commands change this state as they run, so a colour, style, glyph or wrap line affects only
    // the commands below it.
    Surface canvas;
    Colours colours;
    std::optional<GlyphSource> glyphs;
    TextStyle style;
    bool wrap = false;  // shapes and art that cross a side edge go on at the other
};

// Runs a drawing at x, and, in a wrapping picture, one picture width either side of it too.
template <class Draw>
void each_copy(const PictureState& s, int x, Draw&& draw) {
    // In a picture 320 wide, a shape 20 wide at x = 310 shows its first ten columns there. The
    // copy at -10 supplies the other ten at the left edge, and the one at 630 is clipped away
    // whole.
    draw(x);
    if (!s.wrap) return;
    draw(x - s.canvas.width);
    draw(x + s.canvas.width);
}

void draw_picture_command(const Source& src, const Line& line, const std::vector<std::string>& w, PictureState& s) {
    const auto num = [&](std::size_t i, const char* what) { return whole_number(src, line, w[i], what); };
    const auto colour = [&](std::size_t i) { return s.colours.get(src, line, w[i]); };
    // The settings are tried first. read_style() both recognises and applies a style line, which
    // is why its branch has an empty body.
    const std::string& op = w[0];
    if (op == "colour") {
        s.colours.define(src, line, w);
    } else if (op == "colours") {
        s.colours.import(src, line, w);
    } else if (op == "glyphs") {
        s.glyphs = load_glyphs(src, line, w);
    } else if (read_style(src, line, w, s.colours, s.style)) {
    } else if (op == "gradient") {
        need_words(src, line, w, 6, "gradient TOP BOTTOM FROM-COLOUR TO-COLOUR BANDS");
        gradient(s.canvas, num(1, "TOP"), num(2, "BOTTOM"), colour(3), colour(4),
                 positive_number(src, line, w[5], "BANDS"));
    } else if (op == "wrap") {
        need_words(src, line, w, 1, "wrap");
        s.wrap = true;
    } else if (op == "bands") {
        if (w.size() < 4) src.fail(line, "expected \"bands TOP BOTTOM COLOUR COLOUR...\"");
        std::vector<Pixel> colours;
        for (std::size_t i = 3; i < w.size(); ++i) colours.push_back(colour(i));
        bands(s.canvas, num(1, "TOP"), num(2, "BOTTOM"), colours);
    } else if (op == "dashes") {
        need_words(src, line, w, 7, "dashes COUNT SEED TOP BOTTOM LENGTH COLOUR");
        dashes(s.canvas, num(1, "COUNT"), static_cast<unsigned>(num(2, "SEED")), num(3, "TOP"), num(4, "BOTTOM"),
               positive_number(src, line, w[5], "LENGTH"), colour(6));
    } else if (op == "rect") {
        need_words(src, line, w, 6, "rect X Y WIDTH HEIGHT COLOUR");
        each_copy(s, num(1, "X"), [&](int x) { fill_rect(s.canvas, x, num(2, "Y"), num(3, "WIDTH"), num(4, "HEIGHT"), colour(5)); });
    } else if (op == "disc") {
        need_words(src, line, w, 5, "disc X Y RADIUS COLOUR");
        each_copy(s, num(1, "X"), [&](int x) { disc(s.canvas, x, num(2, "Y"), num(3, "RADIUS"), colour(4)); });
    } else if (op == "stars") {
        need_words(src, line, w, 6, "stars COUNT SEED TOP BOTTOM COLOUR");
        stars(s.canvas, num(1, "COUNT"), static_cast<unsigned>(num(2, "SEED")), num(3, "TOP"), num(4, "BOTTOM"),
              colour(5));
    } else if (op == "hills") {
        need_words(src, line, w, 8, "hills BASE AMPLITUDE1 PERIOD1 AMPLITUDE2 PERIOD2 PHASE COLOUR");
        hills(s.canvas, num(1, "BASE"), num(2, "AMPLITUDE1"), positive_number(src, line, w[3], "PERIOD1"),
              num(4, "AMPLITUDE2"), positive_number(src, line, w[5], "PERIOD2"), num(6, "PHASE"), colour(7));
    } else if (op == "sprite") {
        // An optional last word, set aside before counting. "sprite a.sprite 4 5 1 mirror" has 6
        // words, of which 5 place the art, so the fifth is the frame; with 4 the frame is 0.
        const bool mirror = w.back() == "mirror";
        const std::size_t placed = w.size() - (mirror ? 1 : 0);  // words before "mirror"
        if (placed != 4 && placed != 5) src.fail(line, "expected \"sprite FILE X Y [FRAME] [mirror]\"");
        const PixelArt art = read_pixel_art(src.beside(w[1]));
        const int frame = placed == 5 ? num(4, "FRAME") : 0;
        // Frames are counted from 0 here, while the messages of read_pixel_art count them from 1.
        if (frame < 0 || frame >= static_cast<int>(art.frames.size()))
            src.fail(line, w[1] + " has no frame " + std::to_string(frame));
        each_copy(s, num(2, "X"), [&](int x) { stamp(s.canvas, art.frames[static_cast<std::size_t>(frame)], x, num(3, "Y"), mirror); });
    } else if (op == "text") {
        // Taken from the raw line to keep the blanks within the text. On a line that is too short
        // it is merely empty, and the word count below reports the fault.
        const std::string text = rest_after(line.text, 5);
        if (w.size() < 6) src.fail(line, "expected \"text X Y SCALE left|centre TEXT\"");
        if (!s.glyphs) src.fail(line, "text needs a \"glyphs FILE\" line above it");
        if (w[4] != "left" && w[4] != "centre") src.fail(line, "the text's alignment is left or centre, not '" + w[4] + "'");
        const int scale = positive_number(src, line, w[3], "SCALE");
        int x = num(1, "X");
        // X names the middle of a centred text: 18 pixels of text at X = 160 start at 151. Text
        // does not go through each_copy, so it is clipped at the side edges even in a wrapping
        // picture.
        if (w[4] == "centre") x -= text_width(*s.glyphs, text, scale, src, line) / 2;
        draw_text(s.canvas, *s.glyphs, text, x, num(2, "Y"), scale, s.style, src, line);
    } else {
        src.fail(line, "'" + op + "' is not a drawing command");
    }
}

}  // namespace

// --- pixel art --------------------------------------------------------------------------------

PixelArt read_pixel_art(const fs::path& file) {
    const Source src(file);
    // '.' is entered from the start, so rows can look it up like any other key, and the duplicate
    // check never has to deal with it.
    std::map<char, Pixel> palette{{kTransparent, 0}};
    Colours slotColours;
    enum class Section { Start, Palette, Frame } section = Section::Start;
    PixelArt art;
    bool sized = false;
    std::vector<std::vector<Pixel>> rows;  // of the frame being read
    // Null while no frame is open, which makes end_frame() do nothing; otherwise the "frame" line
    // that errors about the frame's height point to.
    const Line* frameLine = nullptr;
    // A frame's end shows only when something else begins, so this runs at each "palette" or
    // "frame" line and once after the last line. It checks the collected rows, copies them into a
    // surface and empties them for the next frame.
    const auto end_frame = [&] {
        if (!frameLine) return;
        const int number = static_cast<int>(art.frames.size()) + 1;
        if (rows.empty()) src.fail(*frameLine, "frame " + std::to_string(number) + " has no rows");
        // Without a "size" line the first frame sets the height that the others must have.
        if (art.height == 0) art.height = static_cast<int>(rows.size());
        if (static_cast<int>(rows.size()) != art.height)
            src.fail(*frameLine, "frame " + std::to_string(number) + " has " + std::to_string(rows.size()) +
                                     " rows; the art is " + std::to_string(art.height) + " high");
        Surface frame(art.width, art.height);
        for (int y = 0; y < art.height; ++y)
            for (int x = 0; x < art.width; ++x) frame.at(x, y) = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
        art.frames.push_back(std::move(frame));
        rows.clear();
    };

    for (const Line& line : src.lines()) {
        const auto w = words(line.text);
        if (line.text == "palette") {
            // Must run before frameLine and section change, since it still needs the line of the
            // frame it closes.
            end_frame();
            frameLine = nullptr;
            section = Section::Palette;
        } else if (line.text == "frame") {
            end_frame();
            frameLine = &line;
            section = Section::Frame;
        } else if (w[0] == "colours" && section == Section::Start) {
            slotColours.import(src, line, w);
        } else if (w[0] == "size" && section == Section::Start && art.frames.empty()) {
            need_words(src, line, w, 3, "size WIDTH HEIGHT");
            art.width = positive_number(src, line, w[1], "the width");
            art.height = positive_number(src, line, w[2], "the height");
            sized = true;
        } else if (section == Section::Palette) {
            if (w[0].size() != 1 || w.size() < 2)
                src.fail(line, "a palette entry is one character and a colour, not \"" + line.text + "\"");
            const char key = w[0][0];
            if (!printable(key)) src.fail(line, describe(key) + " cannot be a palette key");
            if (key == kTransparent) src.fail(line, "'.' is always transparent and cannot be given a colour");
            if (palette.contains(key)) src.fail(line, describe(key) + " is in the palette twice");
            // Keys are looked up when a row is read, so a key must be defined above the rows that
            // use it. A second palette section adds to the first, and words after the colour are
            // not read.
            palette[key] = slotColours.get(src, line, w[1]);
        } else if (section == Section::Frame) {
            std::vector<Pixel> row;
            for (std::size_t i = 0; i < line.text.size(); ++i) {
                const char c = line.text[i];
                // Columns count from 1 within the trimmed line, so indentation before a row is not
                // included.
                const std::string column = " at column " + std::to_string(i + 1);
                if (!printable(c)) src.fail(line, "bad character " + describe(c) + column);
                const auto it = palette.find(c);
                if (it == palette.end()) src.fail(line, describe(c) + column + " is not in the palette");
                row.push_back(it->second);
            }
            // Fixed by the first row of the first frame unless a "size" line came before, and it
            // holds for all frames.
            if (art.width == 0) art.width = static_cast<int>(row.size());
            if (static_cast<int>(row.size()) != art.width)
                src.fail(line, "the row is " + std::to_string(row.size()) + " pixels wide; the art is " +
                                   std::to_string(art.width) + " wide (" + (sized ? "its size" : "its first row") + ")");
            rows.push_back(std::move(row));
        } else {
            src.fail(line, "expected \"size\", \"palette\" or \"frame\", not \"" + line.text + "\"");
        }
    }
    // The last frame has no line after it to close it.
    end_frame();
    if (art.frames.empty()) src.fail("has no frame");
    return art;
}

Surface frame_strip(const PixelArt& art) {
    // Frames stand side by side in source order: at a width of 16, column 3 of frame 2 lands in
    // column 35. The copy relies on read_pixel_art having made all frames the same size.
    Surface strip(art.width * static_cast<int>(art.frames.size()), art.height);
    for (std::size_t f = 0; f < art.frames.size(); ++f)
        for (int y = 0; y < art.height; ++y)
            for (int x = 0; x < art.width; ++x) strip.at(static_cast<int>(f) * art.width + x, y) = art.frames[f].at(x, y);
    return strip;
}

// --- glyphs -----------------------------------------------------------------------------------

GlyphSet read_glyphs(const fs::path& file) {
    const Source src(file);
    GlyphSet set;
    const Line* glyphLine = nullptr;
    Glyph* glyph = nullptr;
    // Only finds a glyph with too few rows, because a row too many is refused as soon as it is
    // read. The null test covers the first "glyph" line, before which nothing is open.
    const auto end_glyph = [&] {
        if (glyph && static_cast<int>(glyph->rows.size()) != set.height)
            src.fail(*glyphLine, "the glyph has " + std::to_string(glyph->rows.size()) + " rows; the letters are " +
                                     std::to_string(set.height) + " high");
    };
    for (const Line& line : src.lines()) {
        const auto w = words(line.text);
        // Taken once only. A second "height" line falls through to the branches below and is
        // refused there as a bad row or an unexpected line.
        if (w[0] == "height" && set.height == 0) {
            need_words(src, line, w, 2, "height ROWS");
            set.height = positive_number(src, line, w[1], "the height");
        } else if (w[0] == "glyph") {
            if (set.height == 0) src.fail(line, "a \"height ROWS\" line must come before the glyphs");
            if (w.size() != 2 || w[1].size() != 1 || !printable(w[1][0]))
                src.fail(line, "expected \"glyph C\" with one visible character C");
            // Checks the previous glyph, so it has to run before `glyph` and `glyphLine` move on
            // to the new one.
            end_glyph();
            const char c = w[1][0];
            // Asked before the operator[] below, which would itself create the entry.
            if (set.glyphs.contains(c)) src.fail(line, "the glyph for " + describe(c) + " is given twice");
            glyph = &set.glyphs[c];
            glyphLine = &line;
        } else if (glyph) {
            for (std::size_t i = 0; i < line.text.size(); ++i)
                if (line.text[i] != kInk && line.text[i] != kTransparent)
                    src.fail(line, "bad character " + describe(line.text[i]) + " at column " + std::to_string(i + 1) +
                                       " (glyph rows are '#' for ink and '.' for none)");
            // Widths are set for each glyph by its first row, so letters may differ in width
            // although they share one height.
            if (glyph->rows.empty()) glyph->width = static_cast<int>(line.text.size());
            if (static_cast<int>(line.text.size()) != glyph->width)
                src.fail(line, "the row is " + std::to_string(line.text.size()) + " pixels wide; the glyph's first row is " +
                                   std::to_string(glyph->width));
            if (static_cast<int>(glyph->rows.size()) == set.height)
                src.fail(line, "the glyph has more than " + std::to_string(set.height) + " rows");
            glyph->rows.push_back(line.text);
        } else {
            src.fail(line, "expected \"height ROWS\" or \"glyph C\", not \"" + line.text + "\"");
        }
    }
    end_glyph();
    if (set.glyphs.empty()) src.fail("has no glyphs");
    return set;
}

// --- fonts ------------------------------------------------------------------------------------

Surface make_font_strip(const fs::path& file) {
    const Source src(file);
    Colours colours;
    TextStyle style;
    std::optional<GlyphSource> glyphs;
    // Their order is the order of the cells in the strip.
    std::string characters;
    const Line* charactersLine = nullptr;
    const Line* cellLine = nullptr;
    // `margin` counts only with "align left", while `top` is the first row of the ink itself. With
    // an outline, `top` must be at least 1, because the rim needs the row above.
    int cellW = 0, cellH = 0, margin = 0, top = 0, scale = 1;
    bool centred = true;
    for (const Line& line : src.lines()) {
        const auto w = words(line.text);
        if (w[0] == "colour") {
            colours.define(src, line, w);
        } else if (w[0] == "colours") {
            colours.import(src, line, w);
        } else if (read_style(src, line, w, colours, style)) {
        } else if (w[0] == "glyphs") {
            glyphs = load_glyphs(src, line, w);
        } else if (w[0] == "characters") {
            characters = rest_after(line.text, 1);
            if (characters.empty() || characters.find_first_of(" \t") != std::string::npos)
                src.fail(line, "expected \"characters STRING\" with no blanks in the string");
            charactersLine = &line;
        } else if (w[0] == "cell") {
            need_words(src, line, w, 3, "cell WIDTH HEIGHT");
            cellW = positive_number(src, line, w[1], "the cell's width");
            cellH = positive_number(src, line, w[2], "the cell's height");
            cellLine = &line;
        } else if (w[0] == "align") {
            need_words(src, line, w, 2, "align centre|left");
            if (w[1] != "centre" && w[1] != "left") src.fail(line, "the glyphs align centre or left, not '" + w[1] + "'");
            centred = w[1] == "centre";
        } else if (w[0] == "margin" || w[0] == "top" || w[0] == "scale") {
            need_words(src, line, w, 2, "margin|top|scale N");
            (w[0] == "margin" ? margin : w[0] == "top" ? top : scale) = whole_number(src, line, w[1], w[0].c_str());
            // The scale starts at 1, so only a "scale" line can trip this, though it is tested
            // after margin and top too.
            if (scale <= 0) src.fail(line, "the scale must be above 0");
        } else {
            src.fail(line, "'" + w[0] + "' is not a font setting");
        }
    }
    // Drawing waits until all lines are read, so style, cell and alignment lines may stand in any
    // order, provided that colours are named before they are used.
    if (!glyphs) src.fail("needs a \"glyphs FILE\" line");
    if (!charactersLine) src.fail("needs a \"characters STRING\" line");
    if (!cellLine) src.fail("needs a \"cell WIDTH HEIGHT\" line");

    // What the outline and shadow add round the ink.
    const int rim = style.outline ? 1 : 0;
    // An absent shadow counts as no offset, whatever offsets the style still holds.
    const int dx = style.shadow ? style.shadowDx : 0, dy = style.shadow ? style.shadowDy : 0;
    Surface strip(cellW * static_cast<int>(characters.size()), cellH);
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const char c = characters[i];
        const int inkW = glyph_for(*glyphs, c, src, *charactersLine).width * scale;
        const int inkH = glyphs->set.height * scale;
        // An odd remainder goes to the right: ink 5 wide in a cell of 8 starts at 1 and leaves 2
        // after it.
        const int x = centred ? (cellW - inkW) / 2 : margin;
        // The shadow widens only the side it falls on. Ink 10 wide in a cell of 16 starts at 3;
        // with an outline and a shadow 2 to the right it covers 3 - 1 = 2 to 3 + 9 + 1 + 2 = 15,
        // which just fits. A shadow of 3 would reach 16 and be refused.
        const int left = x - rim + std::min(0, dx), right = x + inkW - 1 + rim + std::max(0, dx);
        const int upper = top - rim + std::min(0, dy), lower = top + inkH - 1 + rim + std::max(0, dy);
        // Refused rather than clipped, since anything over the edge would be drawn into the next
        // character's cell.
        if (left < 0 || upper < 0 || right >= cellW || lower >= cellH)
            src.fail(*cellLine, describe(c) + " does not fit its " + std::to_string(cellW) + " x " +
                                    std::to_string(cellH) + " cell with its outline and shadow");
        draw_text(strip, *glyphs, std::string(1, c), static_cast<int>(i) * cellW + x, top, scale, style, src,
                  *charactersLine);
    }
    return strip;
}

// --- pictures ---------------------------------------------------------------------------------

Surface make_picture(const fs::path& file) {
    const Source src(file);
    PictureState state;
    bool sized = false;
    for (const Line& line : src.lines()) {
        const auto w = words(line.text);
        // The size has to come first because the commands draw at once and need a canvas to draw
        // on.
        if (!sized) {
            if (w[0] != "size") src.fail(line, "a picture starts with \"size WIDTH HEIGHT\"");
            need_words(src, line, w, 3, "size WIDTH HEIGHT");
            state.canvas = Surface(positive_number(src, line, w[1], "the width"),
                                   positive_number(src, line, w[2], "the height"));
            sized = true;
        } else {
            draw_picture_command(src, line, w, state);
        }
    }
    if (!sized) src.fail("is empty; a picture starts with \"size WIDTH HEIGHT\"");
    return state.canvas;
}

// --- palettes ---------------------------------------------------------------------------------

PaletteSource read_palette(const fs::path& file) {
    const Source src(file);
    PaletteSource pal;
    // Keeps the line of each key colour, from which the message about a clash finds the name and
    // then the slot of the earlier owner.
    std::map<Pixel, const Line*> keys;
    std::map<std::string, int> names;
    std::vector<bool> given(kPaletteSlots, false);
    for (const Line& line : src.lines()) {
        const auto w = words(line.text);
        // Accepted once and only before the slots, since their word count and filling up depend on
        // it. A later "rows" line ends in the error at the bottom.
        if (w[0] == "rows" && pal.rows == 0 && pal.slots.empty()) {
            need_words(src, line, w, 2, "rows N");
            pal.rows = positive_number(src, line, w[1], "the number of rows");
        } else if (w[0] == "slot") {
            if (pal.rows == 0) src.fail(line, "a \"rows N\" line must come before the slots");
            // Three words come before the colours, and one colour at least is needed: with 4 rows
            // a slot line has 4 to 7 words.
            if (w.size() < 4 || w.size() > 3 + static_cast<std::size_t>(pal.rows))
                src.fail(line, "expected \"slot SLOT NAME ROW1 ... ROW" + std::to_string(pal.rows) + "\"");
            PaletteSlot slot;
            slot.slot = whole_number(src, line, w[1], "the slot");
            if (slot.slot < 0 || slot.slot >= kPaletteSlots) src.fail(line, "slots are 0 to 63, not " + w[1]);
            if (given[static_cast<std::size_t>(slot.slot)]) src.fail(line, "slot " + w[1] + " is given twice");
            given[static_cast<std::size_t>(slot.slot)] = true;
            slot.name = w[2];
            if (hex_colour(slot.name)) src.fail(line, "a slot's name cannot itself be a colour: '" + slot.name + "'");
            if (!names.emplace(slot.name, slot.slot).second) src.fail(line, "the name '" + slot.name + "' is used twice");
            // Rows left out repeat the last colour given: with 4 rows, "#ff0000 #800000" becomes
            // one red and three dark red ones.
            for (std::size_t i = 3; i < w.size(); ++i) slot.rows.push_back(need_hex_colour(src, line, w[i]));
            while (static_cast<int>(slot.rows.size()) < pal.rows) slot.rows.push_back(slot.rows.back());
            const Pixel key = slot.rows.front();
            // The first row serves as the slot's key, so it must be opaque and differ from the key
            // of every other slot. With alpha known to be 255, comparing the lower 24 bits is
            // enough.
            if (pixel_alpha(key) != 255) src.fail(line, "a slot's key colour (its row 1) must be opaque");
            if (const auto [at, fresh] = keys.emplace(key & 0xFFFFFFu, &line); !fresh)
                src.fail(line, "the key colour " + w[3] + " is already slot " +
                                   std::to_string(names.at(words(at->second->text)[2])) + "'s");
            pal.slots.push_back(std::move(slot));
        } else {
            src.fail(line, "expected \"rows N\" or \"slot SLOT NAME ROW1 ...\", not \"" + line.text + "\"");
        }
    }
    if (pal.slots.empty()) src.fail("has no slots");
    return pal;
}

Surface palette_picture(const PaletteSource& pal) {
    // One line per slot number: column 0 holds the key and columns 1 to `rows` the colours, so the
    // first row's colour appears twice. Slots are placed by number, not by their order in the
    // source.
    Surface picture(pal.rows + 1, kPaletteSlots);
    for (const PaletteSlot& slot : pal.slots) {
        picture.at(0, slot.slot) = slot.rows.front();
        for (int r = 0; r < pal.rows; ++r) picture.at(r + 1, slot.slot) = slot.rows[static_cast<std::size_t>(r)];
    }
    return picture;
}

Surface make_from_source(const fs::path& file) {
    // The extension alone decides, and it must match exactly, lower case included.
    const std::string kind = file.extension().string();
    if (kind == ".sprite") return frame_strip(read_pixel_art(file));
    if (kind == ".font") return make_font_strip(file);
    if (kind == ".picture") return make_picture(file);
    if (kind == ".palette") return palette_picture(read_palette(file));
    throw SourceError(file, 0, "is not a .sprite, .font, .picture or .palette source");
}

}  // namespace qm::sprites
