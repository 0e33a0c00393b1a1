// A tile layer's compressed cells, the bytes the inflater reads: the fuzzer's bytes go to it as
// they are (the harness writes them as base64 into a layer, as a map holds them), so mutations
// act on the deflate stream itself rather than on its letters. The first three bytes choose the
// method and the layer's size. Any bytes give exactly the layer's cells or a refusal, and no
// crash. The inflater is the system's and uninstrumented: how many bytes it made is turned into
// branches here, so an input that gets further into a stream is kept.
#include <bit>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_files.h"
#include "runner/layer_data.h"

namespace {

std::string base64(const std::uint8_t* data, std::size_t size) {
    constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < size; i += 3) {
        const std::uint32_t a = data[i], b = i + 1 < size ? data[i + 1] : 0, c = i + 2 < size ? data[i + 2] : 0;
        const std::uint32_t bits = a << 16 | b << 8 | c;
        text += kLetters[bits >> 18 & 63];
        text += kLetters[bits >> 12 & 63];
        text += i + 1 < size ? kLetters[bits >> 6 & 63] : '=';
        text += i + 2 < size ? kLetters[bits & 63] : '=';
    }
    return text;
}

// One branch for each power of two of the cells made, so the fuzzer keeps an input that fills more.
volatile int g_progress;
void note_progress(std::size_t cells) {
    switch (std::bit_width(cells)) {
#define QM_PROGRESS(n) \
    case n: g_progress = n; break;
        QM_PROGRESS(0) QM_PROGRESS(1) QM_PROGRESS(2) QM_PROGRESS(3) QM_PROGRESS(4) QM_PROGRESS(5) QM_PROGRESS(6)
        QM_PROGRESS(7) QM_PROGRESS(8) QM_PROGRESS(9) QM_PROGRESS(10) QM_PROGRESS(11) QM_PROGRESS(12)
#undef QM_PROGRESS
        default: break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    static const char* const kMethods[] = {"zlib", "gzip", ""};
    const char* method = kMethods[data[0] % 3];
    const std::size_t cells = (data[1] % 64 + 1u) * (data[2] % 64 + 1u);
    nlohmann::json layer = {{"encoding", "base64"}, {"compression", method}, {"data", base64(data + 3, size - 3)}};
    try {
        const std::vector<std::uint32_t> gids = qm::decode_layer_data(layer, cells);
        if (gids.size() != cells) qm::fuzz::fault("a layer with other than its cells");
        note_progress(gids.size());
    } catch (const qm::LayerDataError& e) {
        if (std::string(e.what()).empty()) qm::fuzz::fault("a refusal that says nothing");
    }
    return 0;
}
