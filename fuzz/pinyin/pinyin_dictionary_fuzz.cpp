// Dictionary records from arbitrary bytes, then a conversion over the code
// points that were read, so phrase matching runs on what the parser built.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "util/pinyin/pdy_ch_dictionary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto* dictionary = new quorvel::Pdy::PdyChDictionary();
    dictionary->Load("/nonexistent/dict_file");  // empties it
    dictionary->ParseBytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::int32_t> code_points;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        code_points.push_back(static_cast<std::int32_t>(data[i] | (data[i + 1] << 8)));
    }
    dictionary->ConvertCodePoints(code_points);
    return 0;
}
