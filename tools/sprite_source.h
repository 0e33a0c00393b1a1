// Readable sources of the game's pictures, and the pictures they make.
//
// Every source is a text file of lines; blank lines and lines whose first visible character is
// ';' are skipped. Five kinds, told apart by the file's extension:
//
//   .sprite   pixel art: a palette legend, then one or more frames, one character a pixel
//               palette
//               k #1c1626   outline          <- key, colour (#rrggbb or #rrggbbaa), any note
//               frame
//               ..kk..                       <- '.' is always transparent
//             Every row of every frame is as wide as the first row; every frame as high as the
//             first. "size W H" before the palette fixes both instead.
//   .glyphs   pixel letters: "height H", then "glyph C" and H rows of '#' (ink) and '.' each;
//             a glyph's rows are all one width, glyphs may differ in width.
//   .font     a font strip: "glyphs FILE", "characters STRING", "cell W H", the glyph placement
//             ("align centre|left", "margin X", "top Y", "scale N") and the text style (below).
//             One image a character, side by side. "colours FILE" names a .palette's slots.
//   .picture  a picture drawn from shapes, pixel art and text: "size W H", then, painted in order,
//               gradient TOP BOTTOM FROM TO BANDS   rows TOP..BOTTOM-1 in BANDS dithered steps
//               bands TOP BOTTOM COLOUR...          rows TOP..BOTTOM-1 in these colours, dithered
//                                                   where they meet
//               rect X Y W H COLOUR
//               disc X Y RADIUS COLOUR
//               stars COUNT SEED TOP BOTTOM COLOUR  scattered pixels, the same for one SEED
//               dashes COUNT SEED TOP BOTTOM LENGTH COLOUR  scattered level strokes
//               hills BASE A1 P1 A2 P2 PHASE COLOUR  ground under a skyline of two sine waves
//                                                   (amplitudes A, periods P) round row BASE
//               sprite FILE X Y [FRAME] [mirror]    a .sprite's frame with its top-left at X Y
//               glyphs FILE                         the letters for text
//               text X Y SCALE left|centre TEXT     the ink's top at Y; X its left or centre
//               wrap                                from here on rects, discs and sprites that
//                                                   cross a side edge go on at the other, so
//                                                   the picture tiles side by side
//               colours FILE                        the slot names of a .palette as colours
//   .palette  a palette sprite: "rows N", then "slot SLOT NAME ROW1 [ROW2 ... ROWN]"; a row not
//             given repeats the one before. The picture is N + 1 texels wide and 64 high: texel row
//             SLOT holds the slot, column 0 its key colour (its row 1), column R its row R. A slot
//             not given is transparent: no colour is its key. Two slots cannot share a key.
//
// A .sprite may also start with "colours FILE": its palette legend may then name the slots of that
// .palette instead of writing their colours, so the art keeps to the palette's key colours.
//
// Text style lines, in fonts and pictures: "ink COLOUR [COLOUR]" (top to bottom), "outline
// COLOUR|none", "shadow COLOUR DX DY|none". Colours are #rrggbb, #rrggbbaa or a name given
// earlier by "colour NAME #rrggbb".
//
// Files a source names are found beside it. Any fault throws SourceError naming the source
// file and the line.
#pragma once

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "runner/surface.h"

namespace qm::sprites {

struct SourceError : std::runtime_error {
    SourceError(const std::filesystem::path& file, int line, const std::string& what);
    std::filesystem::path file;
    int line;  // 0: the file as a whole
};

struct PixelArt {
    int width = 0, height = 0;
    std::vector<Surface> frames;
};

struct Glyph {
    int width = 0;
    std::vector<std::string> rows;  // '#' ink, '.' empty
};

struct PaletteSlot {
    int slot = 0;
    std::string name;
    std::vector<Pixel> rows;  // row 1 first; row 1 is the key colour
};

struct PaletteSource {
    int rows = 0;
    std::vector<PaletteSlot> slots;
};

inline constexpr int kPaletteSlots = 64;

struct GlyphSet {
    int height = 0;
    std::map<char, Glyph> glyphs;
};

PixelArt read_pixel_art(const std::filesystem::path& file);
GlyphSet read_glyphs(const std::filesystem::path& file);
PaletteSource read_palette(const std::filesystem::path& file);
Surface palette_picture(const PaletteSource& palette);
Surface make_font_strip(const std::filesystem::path& file);
Surface make_picture(const std::filesystem::path& file);

// The frames side by side, left to right.
Surface frame_strip(const PixelArt& art);

// The picture a .sprite, .font, .picture or .palette source makes.
Surface make_from_source(const std::filesystem::path& file);

}  // namespace qm::sprites
