/*
 * Turns one layer's "data" into a vector of 32-bit ids, or throws with a message about what does
 * not fit. The "encoding" picks the path: a JSON array is checked and copied id by id, while
 * base64 text is decoded to bytes that are then either copied as words or inflated. Each path
 * compares its input with the expected cell count before it makes room for the cells, so that
 * order of steps has to stay. Nothing is kept between calls.
 */
#include "runner/layer_data.h"

#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <libdeflate.h>
#include <string_view>

#include "runner/quoted_input.h"

namespace qm {

namespace {

using nlohmann::json;

constexpr std::size_t kBytesPerCell = 4;
// No deflate stream grows more than 1032 times when inflated: a layer claiming more cells than
// that is refused before room is made for them.
constexpr std::size_t kMostInflation = 1032;

// Being noreturn, it can end a function that returns a value, as it does in decode_layer_data.
[[noreturn]] void fail(const std::string& what) { throw LayerDataError(what); }

std::string cells_text(std::size_t cells) { return std::to_string(cells) + " cells (width x height)"; }

std::vector<std::uint32_t> array_cells(const json& data, std::size_t cells) {
    if (!data.is_array()) fail("has \"data\" that is not an array of tile ids");
    if (data.size() != cells)
        fail("holds " + std::to_string(data.size()) + " cells, not " + cells_text(cells));
    std::vector<std::uint32_t> gids;
    gids.reserve(cells);
    for (const json& id : data) {
        // Parsed from text, a whole number without a sign is stored as unsigned, so -1, 1.0 and
        // "1" all fail here. Reading it as 64 bits lets 4294967296 be refused; narrowed first, it
        // would pass as id 0.
        if (!id.is_number_unsigned() || id.get<std::uint64_t>() > UINT32_MAX)
            fail("holds a cell that is not a tile id: " + quoted_input(id.dump()));
        gids.push_back(static_cast<std::uint32_t>(id.get<std::uint64_t>()));
    }
    return gids;
}

// The 6-bit value of a base64 letter, or -1.
constexpr std::array<signed char, 256> kBase64Values = [] {
    std::array<signed char, 256> v{};
    // Zero cannot mark a missing letter, because it is the value of 'A'. '=' keeps -1 too, so
    // padding in the middle of the text is refused.
    v.fill(-1);
    constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < letters.size(); ++i)
        v[static_cast<unsigned char>(letters[i])] = static_cast<signed char>(i);
    return v;
}();

// Base64 text without its padding: Tiled pads, and four letters make three bytes.
std::string_view unpadded(std::string_view text) {
    // The longer ending goes first, since text ending in "==" also ends in "=". At most two signs
    // are taken off; a third stays in and makes the decoding fail.
    if (text.ends_with("==")) return text.substr(0, text.size() - 2);
    if (text.ends_with("=")) return text.substr(0, text.size() - 1);
    return text;
}

std::size_t base64_size(std::string_view letters) {
    if (letters.size() % 4 == 1)
        fail("is not base64: " + std::to_string(letters.size()) + " letters cannot be whole bytes");
    // A tail of two letters holds one whole byte and a tail of three holds two: 6 letters give 6 /
    // 4 * 3 + (2 - 1) = 4 bytes. A tail of one has only 6 bits, which is why it was refused above.
    return letters.size() / 4 * 3 + (letters.size() % 4 == 0 ? 0 : letters.size() % 4 - 1);
}

std::vector<unsigned char> base64_bytes(std::string_view letters) {
    std::vector<unsigned char> bytes;
    bytes.reserve(base64_size(letters));
    std::uint32_t bits = 0;
    int held = 0;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const int v = kBase64Values[static_cast<unsigned char>(letters[i])];
        if (v < 0)
            fail("is not base64: letter " + std::to_string(i + 1) + " (code " +
                 std::to_string(static_cast<unsigned char>(letters[i])) + ") is none of its 64");
        // Used as a queue: new bits enter at the bottom and spent ones run off the top, so only
        // the low `held` bits count. 'T' (19) and 'W' (22) make 19 << 6 | 22 = 1238 with 12 held;
        // shifting right by 4 gives the byte 77, and 4 bits wait for the next letter. Bits still
        // held after the last letter are dropped.
        bits = bits << 6 | static_cast<std::uint32_t>(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes.push_back(static_cast<unsigned char>(bits >> held));
        }
    }
    return bytes;
}

// The ids as the file's little-endian words, read in place.
std::vector<std::uint32_t> from_little_endian(std::vector<std::uint32_t> gids) {
    if constexpr (std::endian::native == std::endian::big)
        for (std::uint32_t& g : gids) g = (g >> 24) | (g >> 8 & 0xFF00u) | (g << 8 & 0xFF0000u) | g << 24;
    return gids;
}

// Copied with memcpy because the bytes need not be aligned for 32-bit reads. Bytes past the last
// whole word would be left out, so base64_cells checks the size first.
std::vector<std::uint32_t> words(const std::vector<unsigned char>& bytes) {
    std::vector<std::uint32_t> gids(bytes.size() / kBytesPerCell);
    std::memcpy(gids.data(), bytes.data(), gids.size() * kBytesPerCell);
    return from_little_endian(std::move(gids));
}

struct Decompressor {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    Decompressor() {
        // When a constructor throws, the destructor does not run; nothing leaks, as there is no
        // decompressor to free.
        if (!d) fail("cannot be inflated: out of memory");
    }
    ~Decompressor() { libdeflate_free_decompressor(d); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

// Inflates straight into the cells: one buffer of exactly their size, filled or refused. The
// cells are mostly runs of one word, which zlib copies a byte at a time and libdeflate a word.
std::vector<std::uint32_t> inflated_cells(const std::vector<unsigned char>& packed, std::size_t cells,
                                          const std::string& method) {
    // One packed byte can yield at most 1032 / 4 = 258 cells. With 100 packed bytes, 26058 cells
    // give 101 and are refused; the rounding lets 26057 through, and the size check after
    // inflating catches those. Dividing the cells cannot overflow as multiplying the bytes could.
    if (cells / (kMostInflation / kBytesPerCell) > packed.size())
        fail("holds " + std::to_string(packed.size()) + " compressed bytes, too few for " + cells_text(cells));
    // Inflated into a buffer nothing fills first, then copied into the cells.
    const auto inflated = std::make_unique_for_overwrite<std::uint32_t[]>(cells);
    const Decompressor z;
    // base64_cells lets only "gzip" and "zlib" through to here, so whatever is not gzip is zlib.
    const auto decompress = method == "gzip" ? libdeflate_gzip_decompress_ex : libdeflate_zlib_decompress_ex;
    std::size_t read = 0, made = 0;
    const libdeflate_result result =
        decompress(z.d, packed.data(), packed.size(), inflated.get(), cells * kBytesPerCell, &read, &made);
    if (result == LIBDEFLATE_INSUFFICIENT_SPACE) fail("inflates to more than " + cells_text(cells));
    if (result != LIBDEFLATE_SUCCESS) fail("has damaged or cut short " + method + " data");
    // Since `made` is passed, libdeflate counts a short output as success, so it has to be caught
    // here. Without this check the end of the buffer would be copied out uninitialised.
    if (made != cells * kBytesPerCell)
        fail("inflates to " + std::to_string(made) + " bytes, not 4 for each of its " + cells_text(cells));
    // Inflating stops at the end of the first stream, so a second gzip member or stray bytes show
    // only as input left unread.
    if (read != packed.size()) fail("has bytes after its " + method + " data");
    return from_little_endian(std::vector<std::uint32_t>(inflated.get(), inflated.get() + cells));
}

std::vector<std::uint32_t> base64_cells(const json& layer, std::size_t cells) {
    // Indexing a const json object requires the key to exist; decode_layer_data has checked that
    // it does.
    const json& data = layer["data"];
    if (!data.is_string()) fail("is base64 but its \"data\" is not text");
    // A "compression" that is missing or is not text, such as null, counts as uncompressed.
    const std::string method = layer.contains("compression") && layer["compression"].is_string()
                                   ? layer["compression"].get<std::string>()
                                   : std::string();
    if (!method.empty() && method != "zlib" && method != "gzip")
        fail("is compressed with " + quoted_input(method) + "; save it uncompressed, with zlib or with gzip");
    const std::string_view letters = unpadded(data.get_ref<const std::string&>());
    const std::size_t size = base64_size(letters);
    // For raw data the letter count alone gives the size, so a wrong one is refused before
    // decoding. Both tests are needed: 13 bytes divide down to 3 cells but are not whole words.
    if (method.empty() && (size % kBytesPerCell != 0 || size / kBytesPerCell != cells))
        fail("holds " + std::to_string(size) + " bytes, not 4 for each of its " + cells_text(cells));
    const std::vector<unsigned char> bytes = base64_bytes(letters);
    if (method.empty()) return words(bytes);
    return inflated_cells(bytes, cells, method);
}

}  // namespace

std::vector<std::uint32_t> decode_layer_data(const json& layer, std::size_t cells) {
    if (!layer.contains("data")) fail("has no \"data\"");
    // A missing encoding, or one that is not text, is taken as "csv", which then requires an
    // array.
    const std::string encoding =
        layer.contains("encoding") && layer["encoding"].is_string() ? layer["encoding"].get<std::string>() : "csv";
    if (encoding == "csv") return array_cells(layer["data"], cells);
    if (encoding == "base64") return base64_cells(layer, cells);
    fail("has the encoding " + quoted_input(encoding) + "; save it as CSV or Base64");
}

}  // namespace qm
