#include "runner/game_data.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <fstream>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <nlohmann/json.hpp>
#include <stb_image.h>

#include "runner/files.h"
#include "runner/layer_data.h"
#include "runner/quoted_input.h"

namespace qm {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Puts the file first in the message; being noreturn, it lets callers go on as if the checked
// condition holds.
[[noreturn]] void fail(const fs::path& file, const std::string& what) {
    throw DataError(file.string() + ": " + what);
}

std::string read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) fail(file, "cannot be opened");
    std::string bytes;
    in.seekg(0, std::ios::end);
    bytes.resize(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) fail(file, "cannot be read");
    return bytes;
}

// Read whole, then parsed: the parser reads a string in memory much faster than a stream.
json read_json(const fs::path& file) {
    const std::string text = read_bytes(file);
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        fail(file, std::string("is not valid JSON (") + e.what() + ")");
    }
}

// A JSON value as T, or nothing when it is of another kind. A whole-number type takes a number
// with its fraction cut off, and only one it can hold: a damaged file's 1e300 is no width.
template <class T>
struct Convert {
    static std::optional<T> from(const json& v) {
        try {
            return v.get<T>();
        } catch (const json::exception&) {
            return std::nullopt;
        }
    }
};
// bool stays with the general form above, which refuses a number where true or false is wanted.
template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct Convert<T> {
    static std::optional<T> from(const json& v) {
        using limits = std::numeric_limits<T>;
        // The limits are widened by one because the fraction is cut off afterwards: for int,
        // 2147483647.9 is accepted and becomes 2147483647, while 2147483648.0 is refused.
        if (v.is_number_float()) {
            const double d = v.get<double>();
            // Both bounds are exact doubles for the types the maps use (32 bits).
            if (!(d > static_cast<double>(limits::min()) - 1 && d < static_cast<double>(limits::max()) + 1))
                return std::nullopt;
            return static_cast<T>(d);
        }
        // Must come before the signed test, since the library's is_number_integer is also true for
        // unsigned values, and one above the int64 maximum would be misread there.
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(limits::max())) return std::nullopt;
            return static_cast<T>(u);
        }
        if (v.is_number_integer()) {
            const auto i = v.get<std::int64_t>();
            if (!std::in_range<T>(i)) return std::nullopt;
            return static_cast<T>(i);
        }
        return std::nullopt;
    }
};
template <class T>
struct Convert<std::vector<T>> {
    // One element that does not convert refuses the whole array. Elements follow their own type's
    // rules, so [1.9, 2] read as ints gives 1 and 2.
    static std::optional<std::vector<T>> from(const json& v) {
        if (!v.is_array()) return std::nullopt;
        std::vector<T> out;
        out.reserve(v.size());
        for (const json& e : v) {
            std::optional<T> x = Convert<T>::from(e);
            if (!x) return std::nullopt;
            out.push_back(std::move(*x));
        }
        return out;
    }
};

// A member of an object, of the JSON kind the caller asks for, or a clear error.
template <class T>
T field(const json& j, const char* key, const fs::path& file, const std::string& where) {
    // Absence and a wrong kind get separate messages, with "where" saying which sprite, layer or
    // other item is meant.
    if (!j.is_object() || !j.contains(key)) fail(file, where + " has no \"" + key + "\"");
    std::optional<T> v = Convert<T>::from(j.at(key));
    if (!v) fail(file, where + ": \"" + key + "\" has the wrong type or is out of range");
    return std::move(*v);
}

template <class T>
T field_or(const json& j, const char* key, T fallback, const fs::path& file, const std::string& where) {
    // Only an absent member gives the fallback. One that is present but of the wrong kind, null
    // included for a number or string, still fails in field, so a mistake in the data is not
    // hidden by a default.
    if (!j.is_object() || !j.contains(key)) return fallback;
    return field<T>(j, key, file, where);
}

// Tiled custom properties: [{"name": ..., "type": ..., "value": ...}].
const json* property(const json& owner, std::string_view name) {
    // The test for the key has to come first: operator[] on a const object needs the key to exist.
    // The result points into the owner's JSON and is good only while that document lives; the
    // first property of the name wins.
    if (!owner.contains("properties") || !owner["properties"].is_array()) return nullptr;
    for (const json& p : owner["properties"])
        if (p.is_object() && p.value("name", "") == name && p.contains("value")) return &p["value"];
    return nullptr;
}

// The file a data file names (see data_file): refused, naming the data file that names it, when it
// lies outside the data folder, is no regular file or, unless `mayBeMissing`, does not exist.
fs::path named_file(const fs::path& dataDir, const fs::path& from, const std::string& name, const fs::path& file,
                    const std::string& where, bool mayBeMissing = false) {
    const DataFile named = data_file(dataDir, from, name);
    if (named.status == DataFile::Usable || (named.status == DataFile::Missing && mayBeMissing)) return named.path;
    fail(file, where + ": the file " + quoted_input(name) + " " + named.why);
}

template <class T>
void put_indexed(std::vector<std::optional<T>>& list, int index, T value, const fs::path& file,
                 const std::string& kind) {
    // The upper limit keeps one wrong number in the manifest from growing the list enormously.
    if (index < 0 || index > 4095) fail(file, kind + " index " + std::to_string(index) + " is out of range");
    // Indices may come in any order and leave gaps: index 5 put into an empty list makes six
    // places, the first five empty.
    if (list.size() <= static_cast<std::size_t>(index)) list.resize(static_cast<std::size_t>(index) + 1);
    if (list[static_cast<std::size_t>(index)]) fail(file, kind + " index " + std::to_string(index) + " is used twice");
    list[static_cast<std::size_t>(index)] = std::move(value);
}

std::string numbers_text(const std::vector<int>& numbers) {
    std::string text = "[";
    for (const int n : numbers) text += (text.size() > 1 ? ", " : "") + std::to_string(n);
    return text + "]";
}

// The bounding box lies in the image, and the origin no further from it than a picture can reach:
// so the box's edges in room pixels come of small numbers, never of ones at the int limits.
void check_sprite_box(const Sprite& s, const fs::path& manifest, const std::string& where) {
    const auto outside = [](int v) { return v < -kMostPicturePixels || v > kMostPicturePixels; };
    if (outside(s.xorigin) || outside(s.yorigin))
        fail(manifest, where + ": \"origin\" " + numbers_text({s.xorigin, s.yorigin}) + " lies more than " +
                           std::to_string(kMostPicturePixels) + " px from the image");
    if (s.bboxLeft < 0 || s.bboxLeft > s.bboxRight || s.bboxRight >= s.width || s.bboxTop < 0 ||
        s.bboxTop > s.bboxBottom || s.bboxBottom >= s.height)
        fail(manifest, where + ": \"bbox\" " + numbers_text({s.bboxLeft, s.bboxTop, s.bboxRight, s.bboxBottom}) +
                           " is not [left, top, right, bottom] inside its " + std::to_string(s.width) + " x " +
                           std::to_string(s.height) + " px image");
}

Sprite load_sprite(const json& j, const fs::path& dataDir, const fs::path& manifest) {
    Sprite s;
    s.index = field<int>(j, "index", manifest, "a sprite");
    const std::string where = "sprite " + std::to_string(s.index);
    s.name = field<std::string>(j, "name", manifest, where);
    const fs::path file = named_file(dataDir, dataDir, field<std::string>(j, "file", manifest, where), manifest, where);
    const int frames = field_or<int>(j, "frames", 1, manifest, where);
    Surface strip = load_png(file);
    if (frames < 1 || strip.width % frames != 0)
        fail(file, "is " + std::to_string(strip.width) + " px wide, which is not " + std::to_string(frames) +
                       " frames of one width");
    s.width = strip.width / frames;
    s.height = strip.height;
    const auto origin = field_or<std::vector<int>>(j, "origin", {0, 0}, manifest, where);
    if (origin.size() != 2) fail(manifest, where + ": \"origin\" needs two numbers");
    s.xorigin = origin[0];
    s.yorigin = origin[1];
    const auto bbox = field_or<std::vector<int>>(j, "bbox", {0, 0, s.width - 1, s.height - 1}, manifest, where);
    if (bbox.size() != 4) fail(manifest, where + ": \"bbox\" needs four numbers");
    s.bboxLeft = bbox[0];
    s.bboxTop = bbox[1];
    s.bboxRight = bbox[2];
    s.bboxBottom = bbox[3];
    check_sprite_box(s, manifest, where);
    s.speed = field_or<double>(j, "speed", 0.0, manifest, where);
    if (frames == 1) {
        s.frames.push_back(std::move(strip));
        return s;
    }
    for (int f = 0; f < frames; ++f) {
        Surface frame;
        frame.width = s.width;
        frame.height = s.height;
        frame.pixels.reserve(static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height));
        for (int y = 0; y < s.height; ++y) {
            const Pixel* row = &strip.at(f * s.width, y);
            frame.pixels.insert(frame.pixels.end(), row, row + s.width);
        }
        s.frames.push_back(std::move(frame));
    }
    return s;
}

// Every tile is cut from inside the picture: its columns across and its rows down, the last
// row holding the count's remainder. Counted in 64 bits, where no int product wraps.
void check_tiles_fit(const TilesetAsset& ts, const fs::path& file) {
    const std::int64_t columns = ts.columns, rows = (std::int64_t{ts.count} + columns - 1) / columns;
    const std::int64_t width = columns * ts.tileWidth, height = rows * ts.tileHeight;
    if (width > ts.picture.width || height > ts.picture.height)
        fail(file, std::to_string(columns) + " columns and " + std::to_string(rows) + " rows of " +
                       std::to_string(ts.tileWidth) + " x " + std::to_string(ts.tileHeight) + " px tiles need " +
                       std::to_string(width) + " x " + std::to_string(height) + " px, but its picture is " +
                       std::to_string(ts.picture.width) + " x " + std::to_string(ts.picture.height) + " px");
}

// A tile set file, read once however many maps name it.
int load_tileset(const fs::path& file, GameData& data) {
    const fs::path canonical = fs::weakly_canonical(file);
    for (std::size_t i = 0; i < data.tilesets.size(); ++i)
        if (data.tilesets[i].source == canonical) return static_cast<int>(i);
    const json j = read_json(file);
    TilesetAsset ts;
    ts.source = canonical;
    ts.name = field_or<std::string>(j, "name", file.stem().string(), file, "the tile set");
    ts.tileWidth = field<int>(j, "tilewidth", file, "the tile set");
    ts.tileHeight = field<int>(j, "tileheight", file, "the tile set");
    ts.columns = field<int>(j, "columns", file, "the tile set");
    ts.count = field<int>(j, "tilecount", file, "the tile set");
    if (ts.tileWidth <= 0 || ts.tileHeight <= 0 || ts.columns <= 0 || ts.count <= 0)
        fail(file, "tile size, columns and count must be positive");
    const std::string image = field<std::string>(j, "image", file, "the tile set");
    ts.picture = load_png(named_file(data.dir, file.parent_path(), image, file, "the tile set"));
    check_tiles_fit(ts, file);
    data.tilesets.push_back(std::move(ts));
    return static_cast<int>(data.tilesets.size() - 1);
}

// The cells of a room's layer, sixteen million: twenty times the stage's, 64 MiB a layer. A map
// header asking for more is damaged, and is refused before room is made for its layers.
constexpr std::int64_t kMostRoomCells = std::int64_t{1} << 24;

std::string tiles_text(std::int64_t columns, std::int64_t rows) {
    return std::to_string(columns) + " x " + std::to_string(rows) + " tiles";
}

void check_map_cells(int columns, int rows, const fs::path& file) {
    if (std::int64_t{columns} * rows > kMostRoomCells)
        fail(file, "the map's " + tiles_text(columns, rows) + " are more than the " + std::to_string(kMostRoomCells) +
                       " cells a room may have");
}

// A layer covers its map, never more: its size is checked before its cells are made.
void check_layer_within_map(const Tilemap& layer, int columns, int rows, const fs::path& file,
                            const std::string& where) {
    if (layer.columns > columns || layer.rows > rows)
        fail(file, where + " is " + tiles_text(layer.columns, layer.rows) + ", larger than the map's " +
                       tiles_text(columns, rows));
}

// Ties a map's own tile numbering to the shared list: firstgid is the map id of the set's first
// tile, index its place in data.tilesets. The same set can have a different firstgid in each map.
struct TilesetRef {
    std::uint32_t firstgid;
    int index;
};

// The high bits of a map's tile id are flags, and the mask takes them off before a look-up:
// 0x80000005 is id 5, mirrored.
constexpr std::uint32_t kMirror = 0x80000000u, kFlip = 0x40000000u, kDiagonal = 0x20000000u;
constexpr std::uint32_t kIdMask = 0x0FFFFFFFu;

// The reference a tile id belongs to, the last starting at or below it; refs.begin() for none.
auto reference_after(const std::vector<TilesetRef>& refs, std::uint32_t g) {
    // Needs refs sorted by firstgid, and returns the place one past the match. With sets starting
    // at 1 and 101, id 100 gives the second, so callers step back one to reach the first.
    return std::upper_bound(refs.begin(), refs.end(), g,
                            [](std::uint32_t id, const TilesetRef& r) { return id < r.firstgid; });
}

// Tile ids made tiles of the layer's one tile set, an id at a time, each looked up.
void put_cells_one_by_one(TileLayer& tl, const std::vector<std::uint32_t>& gids, const std::vector<TilesetRef>& refs,
                          const fs::path& file, const std::string& where) {
    // Reached when the ids do not fit one reference's range. It then either finds the cell to
    // blame or accepts a layer whose several references all name the same tile set, which
    // load_tileset gives one index.
    for (std::size_t i = 0; i < gids.size(); ++i) {
        const std::uint32_t gid = gids[i], g = gid & kIdMask;
        int index = 0;
        if (g != 0) {
            const auto ref = reference_after(refs, g);
            if (ref == refs.begin()) fail(file, where + " holds a tile of no tile set");
            if (tl.tileset >= 0 && tl.tileset != std::prev(ref)->index)
                fail(file, where + " mixes tiles of two tile sets");
            tl.tileset = std::prev(ref)->index;
            // Map ids become numbers within the set: id 105 with firstgid 101 is tile 4. An empty
            // cell and the set's first tile both end up as 0.
            index = static_cast<int>(g - std::prev(ref)->firstgid);
        }
        tl.map.cells[i] = make_tile(index, (gid & kMirror) != 0, (gid & kFlip) != 0);
    }
}

// Tile ids made tiles of the layer's one tile set. A layer's ids nearly always lie in one tile
// set's range: then one pass finds that out and one, with no look-ups, makes the tiles.
void put_cells(TileLayer& tl, const std::vector<std::uint32_t>& gids, const std::vector<TilesetRef>& refs,
               const fs::path& file, const std::string& where) {
    // Ids as ints (they fit in 28 bits), for loops the compiler makes vector loops.
    std::uint32_t flags = 0;
    int low = static_cast<int>(kIdMask), high = 0;
    for (const std::uint32_t gid : gids) {
        flags |= gid;
        const int g = static_cast<int>(gid & kIdMask);
        low = std::min(low, g == 0 ? static_cast<int>(kIdMask) : g);
        high = std::max(high, g);
    }
    if (flags & kDiagonal) fail(file, where + " holds a rotated tile; only flips are supported");
    const auto ref = reference_after(refs, static_cast<std::uint32_t>(low));
    if (high != 0 && (ref == refs.begin() || (ref != refs.end() && static_cast<std::uint32_t>(high) >= ref->firstgid))) {
        tl.map.cells.resize(gids.size());
        return put_cells_one_by_one(tl, gids, refs, file, where);
    }
    const int first = high == 0 ? 0 : static_cast<int>(std::prev(ref)->firstgid);
    if (high != 0) tl.tileset = std::prev(ref)->index;
    // The ids copied as they are into the cells' buffer (nothing fills it first: an int may be read
    // as its unsigned twin), then made tiles where they are.
    const auto* ids = reinterpret_cast<const TileData*>(gids.data());
    tl.map.cells.assign(ids, ids + gids.size());
    for (TileData& cell : tl.map.cells) {
        const auto gid = static_cast<std::uint32_t>(cell);
        const int g = static_cast<int>(gid & kIdMask);
        cell = make_tile(g == 0 ? 0 : g - first, (gid & kMirror) != 0, (gid & kFlip) != 0);
    }
}

// Every chunk up to the end chunk lies inside the file. The decoder makes room for a chunk's
// data by the length its header claims before it reads it: a few bytes claiming a gigabyte would
// have it ask for that much.
void check_png_chunks(const std::string& bytes, std::size_t at, const fs::path& file) {
    constexpr std::size_t kChunkFrame = 12;  // length, type, then after the data its CRC
    while (at + 8 <= bytes.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        const std::uint64_t length = std::uint64_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3];
        if (length > bytes.size() - at - std::min(bytes.size() - at, kChunkFrame))
            fail(file, "has a chunk of " + std::to_string(length) + " bytes at byte " + std::to_string(at) +
                           ", beyond the end of the file");
        if (bytes.compare(at + 4, 4, "IEND") == 0) return;
        at += kChunkFrame + static_cast<std::size_t>(length);
    }
}

}  // namespace

Surface load_png(const fs::path& file) {
    // The decoder reads other kinds of picture too; the game's pictures are PNGs, and only those
    // are handed to it.
    const std::string bytes = read_bytes(file);
    constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";
    if (!bytes.starts_with(kPngSignature)) fail(file, "is not a PNG picture");
    check_png_chunks(bytes, kPngSignature.size(), file);
    const auto* start = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(std::min<std::size_t>(bytes.size(), std::numeric_limits<int>::max()));
    int w = 0, h = 0, n = 0;
    // The header's size, before room is made for the pixels.
    if (stbi_info_from_memory(start, length, &w, &h, &n) && std::int64_t{w} * h > kMostPicturePixels)
        fail(file, "is " + std::to_string(w) + " x " + std::to_string(h) + " px, more than the " +
                       std::to_string(kMostPicturePixels) + " px a picture may have");
    unsigned char* px = stbi_load_from_memory(start, length, &w, &h, &n, 4);
    if (!px) fail(file, std::string("cannot be read as a PNG picture (") + stbi_failure_reason() + ")");
    // Red, green, blue, alpha in memory: the pixels' own order, copied as they are.
    static_assert(std::endian::native == std::endian::little, "red is the first byte of a pixel");
    Surface s;
    s.width = w;
    s.height = h;
    const auto* first = reinterpret_cast<const Pixel*>(px);
    s.pixels.assign(first, first + static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    stbi_image_free(px);
    return s;
}

RoomData load_room(const fs::path& file, GameData& data, const std::map<std::string, int, std::less<>>& objectNames) {
    const json j = read_json(file);
    RoomData room;
    room.file = file.string();
    const int columns = field<int>(j, "width", file, "the map");
    const int rows = field<int>(j, "height", file, "the map");
    const int tw = field<int>(j, "tilewidth", file, "the map");
    const int th = field<int>(j, "tileheight", file, "the map");
    if (columns <= 0 || rows <= 0 || tw <= 0 || th <= 0) fail(file, "map size and tile size must be positive");
    if (field_or<bool>(j, "infinite", false, file, "the map")) fail(file, "infinite maps are not supported");
    const std::int64_t width = std::int64_t{columns} * tw, height = std::int64_t{rows} * th;
    if (!std::in_range<int>(width) || !std::in_range<int>(height)) fail(file, "the map is too large");
    check_map_cells(columns, rows, file);
    room.width = static_cast<int>(width);
    room.height = static_cast<int>(height);
    if (const std::string bg = field_or<std::string>(j, "backgroundcolor", "", file, "the map"); bg.size() == 7) {
        unsigned rgb = 0;
        const auto [end, ec] = std::from_chars(bg.data() + 1, bg.data() + bg.size(), rgb, 16);
        if (bg[0] != '#' || ec != std::errc{} || end != bg.data() + bg.size())
            fail(file, "the background colour " + quoted_input(bg) + " is not #RRGGBB");
        room.backgroundColour = static_cast<int>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
    }

    std::vector<TilesetRef> refs;
    if (j.contains("tilesets")) {
        for (const json& t : j["tilesets"]) {
            const auto firstgid = field<std::uint32_t>(t, "firstgid", file, "a tile set reference");
            if (!t.contains("source")) fail(file, "embedded tile sets are not supported; save tile sets as .tsj files");
            const auto source = field<std::string>(t, "source", file, "a tile set reference");
            const fs::path tileset = named_file(data.dir, file.parent_path(), source, file, "a tile set reference");
            refs.push_back({firstgid, load_tileset(tileset, data)});
        }
    }
    std::sort(refs.begin(), refs.end(), [](auto& a, auto& b) { return a.firstgid < b.firstgid; });

    if (!j.contains("layers") || !j["layers"].is_array()) fail(file, "the map has no layers");
    for (const json& layer : j["layers"]) {
        const std::string name = field<std::string>(layer, "name", file, "a layer");
        const std::string where = "layer " + quoted_input(name);
        const json* depthProperty = property(layer, "depth");
        const std::optional<int> depth = depthProperty ? Convert<int>::from(*depthProperty) : std::nullopt;
        if (!depth) fail(file, where + " has no int property \"depth\"");
        const std::string type = field<std::string>(layer, "type", file, where);
        if (type == "tilelayer") {
            TileLayer tl;
            tl.name = name;
            tl.depth = *depth;
            tl.visible = field_or<bool>(layer, "visible", true, file, where);
            tl.map.columns = field<int>(layer, "width", file, where);
            tl.map.rows = field<int>(layer, "height", file, where);
            if (tl.map.columns < 0 || tl.map.rows < 0) fail(file, where + " has a negative size");
            check_layer_within_map(tl.map, columns, rows, file, where);
            tl.map.tileWidth = tw;
            tl.map.tileHeight = th;
            std::vector<std::uint32_t> cells;
            try {
                cells = decode_layer_data(layer, static_cast<std::size_t>(tl.map.columns) *
                                                     static_cast<std::size_t>(tl.map.rows));
            } catch (const LayerDataError& e) {
                fail(file, where + " " + e.what());
            }
            put_cells(tl, cells, refs, file, where);
            room.tileLayers.push_back(std::move(tl));
        } else if (type == "objectgroup") {
            for (const json& o : field<json>(layer, "objects", file, where)) {
                PlacedInstance p;
                if (!o.is_object()) fail(file, where + " holds an object that is no JSON object");
                p.objectName = o.value("type", o.value("class", std::string{}));
                const auto it = objectNames.find(p.objectName);
                if (it == objectNames.end())
                    fail(file, where + ": an object of type " + quoted_input(p.objectName) + ", which the game does not have");
                p.object = it->second;
                p.x = field<double>(o, "x", file, where);
                p.y = field<double>(o, "y", file, where);
                p.depth = *depth;
                if (const json* code = property(o, "creationCode"); code && code->is_number_integer())
                    p.creationCode = Convert<int>::from(*code).value_or(p.creationCode);
                if (const json* sx = property(o, "image_xscale"); sx && sx->is_number()) p.scaleX = sx->get<double>();
                if (const json* sy = property(o, "image_yscale"); sy && sy->is_number()) p.scaleY = sy->get<double>();
                room.instances.push_back(std::move(p));
            }
        } else {
            fail(file, where + " is a " + type + "; rooms hold tile layers and object layers only");
        }
    }
    return room;
}

GameData GameData::load(const fs::path& dataDir, const std::map<std::string, int, std::less<>>& objectNames) {
    GameData data;
    data.dir = dataDir;
    const fs::path manifest = dataDir / "manifest.json";
    // A FIFO or a device in its place would stall the start.
    if (data_file({}, dataDir, "manifest.json").status == DataFile::Refused) fail(manifest, "is not a regular file");
    const json j = read_json(manifest);
    for (const json& s : field_or<json>(j, "sprites", json::array(), manifest, "the manifest")) {
        Sprite sprite = load_sprite(s, dataDir, manifest);
        const int index = sprite.index;
        put_indexed(data.sprites, index, std::move(sprite), manifest, "sprite");
    }
    for (const json& s : field_or<json>(j, "sounds", json::array(), manifest, "the manifest")) {
        SoundAsset a;
        a.index = field<int>(s, "index", manifest, "a sound");
        a.name = field<std::string>(s, "name", manifest, "sound " + std::to_string(a.index));
        // A sound file that is missing only stays silent; the mixer says so when it loads the sounds.
        const std::string where = "sound " + std::to_string(a.index);
        a.file = named_file(dataDir, dataDir, field<std::string>(s, "file", manifest, where), manifest, where, true);
        const int index = a.index;
        put_indexed(data.sounds, index, std::move(a), manifest, "sound");
    }
    for (const json& s : field_or<json>(j, "shaders", json::array(), manifest, "the manifest")) {
        ShaderAsset a;
        a.index = field<int>(s, "index", manifest, "a shader");
        a.name = field<std::string>(s, "name", manifest, "shader " + std::to_string(a.index));
        const int index = a.index;
        put_indexed(data.shaders, index, std::move(a), manifest, "shader");
    }
    for (const json& r : field<json>(j, "rooms", manifest, "the manifest")) {
        const int index = field<int>(r, "index", manifest, "a room");
        const std::string where = "room " + std::to_string(index);
        RoomData room =
            load_room(named_file(dataDir, dataDir, field<std::string>(r, "file", manifest, where), manifest, where),
                      data, objectNames);
        room.index = index;
        room.name = field<std::string>(r, "name", manifest, "room " + std::to_string(index));
        put_indexed(data.rooms, index, std::move(room), manifest, "room");
    }
    if (!data.room(0)) fail(manifest, "there is no room 0, the first room");
    return data;
}

// Null for an index outside the list and for a gap within it, so callers can pass a script's
// number unchecked. The pointer is into the list and must not be kept across a change to it; room
// and sound work the same way.
const Sprite* GameData::sprite(int index) const {
    if (index < 0 || index >= static_cast<int>(sprites.size()) || !sprites[static_cast<std::size_t>(index)])
        return nullptr;
    return &*sprites[static_cast<std::size_t>(index)];
}

const RoomData* GameData::room(int index) const {
    if (index < 0 || index >= static_cast<int>(rooms.size()) || !rooms[static_cast<std::size_t>(index)])
        return nullptr;
    return &*rooms[static_cast<std::size_t>(index)];
}

const SoundAsset* GameData::sound(int index) const {
    if (index < 0 || index >= static_cast<int>(sounds.size()) || !sounds[static_cast<std::size_t>(index)])
        return nullptr;
    return &*sounds[static_cast<std::size_t>(index)];
}

}  // namespace qm
