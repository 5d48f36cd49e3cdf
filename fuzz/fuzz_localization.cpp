// Fuzz target for the text resource reader: any bytes, read for any language, either give a
// table or a reason, never crash, hang or leak, and a table always keeps the reader's promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/localization/LoomTextSource.h"

using LoomTools::LoomTextSource;

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view xml(reinterpret_cast<const char*>(data), size);
    for (const char* asked : {"EN", "RU", "JP", "CN", "", "XX"}) {
        LoomTextSource::ParseResult r = LoomTextSource::Parse(xml, asked);
        if (!r.ok) {
            Check(!r.error.empty());
            Check(r.dictionary.empty());
            continue;
        }
        // The table is in a language the resource offers, falling back to English (which the first
        // entry need not name: later entries may still carry it).
        bool offered = r.language == LoomTextSource::DEFAULT_LANGUAGE_CODE;
        for (const auto& code : r.languageCodes) offered |= code == r.language;
        Check(offered);
        Check(r.language == asked || r.language == LoomTextSource::DEFAULT_LANGUAGE_CODE);
        // Every key is the entry's name followed by one part per extra attribute.
        for (const auto& [key, text] : r.dictionary) {
            Check(key._allKeys.size() == 1 + r.extraKeys.size());
            Check(!key._allKeys[0].empty());
            Check(!key.ToString().empty());
            Check(r.dictionary.count(key) == 1);
        }
    }
    return 0;
}
