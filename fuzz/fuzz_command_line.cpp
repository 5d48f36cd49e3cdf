// Fuzz target for the command line: the input cut at NUL bytes is argv; it parses to options in
// their documented ranges or to a message, never to a crash.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/Options.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args{"cocktailbar"};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += char(data[i]);
        }
    }
    if (!current.empty()) args.push_back(current);
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);

    auto parsed = eng::Options::Parse(int(args.size()), argv.data());
    if (!parsed) {
        Check(!parsed.ErrorMessage().empty());
        return 0;
    }
    const eng::Options& o = parsed.Value();
    if (o.fixedDt) Check(std::isfinite(*o.fixedDt) && *o.fixedDt > 0 && *o.fixedDt <= 1);
    if (o.frames) Check(*o.frames >= 0);
    Check(o.width >= 64 && o.width <= 8192 && o.height >= 64 && o.height <= 8192);
    for (const auto& shot : o.screenshots)
        Check(std::isfinite(shot.time) && shot.time >= 0 && !shot.file.empty());
    return 0;
}
