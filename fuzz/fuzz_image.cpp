// Fuzz target for picture decoding (PNG through libpng, JPEG through stb_image): any bytes give
// pixels or a reason, never more than the limits allow, and pixels always match the size given.
// The limits are small here so that a header's claim is checked, not a fuzzer's patience.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/render/Texture.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const eng::ImageLimits limits{.maxSide = 2048, .maxPixels = 1 << 20};
    for (bool bottomRowFirst : {false, true}) {
        auto image = eng::DecodeImage(data, size, bottomRowFirst, limits);
        if (!image) {
            Check(!image.ErrorMessage().empty());
            continue;
        }
        const eng::ImageData& i = image.Value();
        Check(i.width > 0 && i.height > 0 && i.width <= limits.maxSide && i.height <= limits.maxSide);
        Check(int64_t(i.width) * i.height <= limits.maxPixels);
        Check(i.rgba.size() == size_t(i.width) * size_t(i.height) * 4);
        Check(i.bottomRowFirst == bottomRowFirst);
    }
    return 0;
}
