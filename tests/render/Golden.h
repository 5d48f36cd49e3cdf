#pragma once
// Screenshot comparison against a reference picture kept beside the tests. A pixel differs when a
// channel is off by more than `channelTolerance`; the comparison passes while at most
// `maxDifferentFraction` of the pixels differ (fonts and llvmpipe versions move a few edge
// pixels). BAR_UPDATE_GOLDEN=1 rewrites the references instead; a failure writes what was drawn
// next to the test binary as NAME.actual.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/render/Texture.h"

namespace testgl {

inline ::testing::AssertionResult MatchesGolden(const std::vector<unsigned char>& rgba, int w, int h,
                                                const std::string& goldenPath, int channelTolerance = 24,
                                                double maxDifferentFraction = 0.01) {
    std::string name = std::filesystem::path(goldenPath).stem().string();
    const char* update = std::getenv("BAR_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(std::filesystem::path(goldenPath).parent_path());
        eng::App::WritePng(goldenPath, rgba.data(), w, h);
        return ::testing::AssertionSuccess() << "reference rewritten: " << goldenPath;
    }
    std::ifstream in(goldenPath, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto golden = eng::DecodeImage(bytes.data(), bytes.size());
    std::string actual = name + ".actual.png";
    if (!golden) {
        eng::App::WritePng(actual, rgba.data(), w, h);
        return ::testing::AssertionFailure() << "no reference " << goldenPath << " (" << golden.ErrorMessage()
                                             << "); run with BAR_UPDATE_GOLDEN=1 to make it";
    }
    if (golden->width != w || golden->height != h) {
        eng::App::WritePng(actual, rgba.data(), w, h);
        return ::testing::AssertionFailure() << "size " << w << "x" << h << " differs from the reference's "
                                             << golden->width << "x" << golden->height;
    }
    size_t differing = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(rgba[i + c]) - int(golden->rgba[i + c])) > channelTolerance) {
                ++differing;
                break;
            }
    double fraction = double(differing) / (double(w) * double(h));
    if (fraction > maxDifferentFraction) {
        eng::App::WritePng(actual, rgba.data(), w, h);
        return ::testing::AssertionFailure()
               << 100 * fraction << "% of the pixels differ from " << goldenPath << " (allowed "
               << 100 * maxDifferentFraction << "%); drawn: " << actual;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace testgl
