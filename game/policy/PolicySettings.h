#pragma once
// Where the policy documents are and how they are read (assets/Settings/policy.json, read as
// "Settings/policy"; a "policy.json" in the save folder stands in its place, for tests):
//
//   { "accountIndex": 0,                 // which entry of accountDatas applies
//     "viewOrientation": "Portrait",     // or "Landscape"
//     "accountDatas": [ { "viewStyleIndex": 0,
//                         "policyLanguages": ["EN", "RU", "JP", "CN"],
//                         "neededLanguages": [true, true, true, true],
//                         "localUrls": ["asset:Policy/privacy_en.html", ...] } ],
//     "transferTimeoutSeconds": 30,      // at least 11: longer than the window's own 10 s
//     "caFile": "" }                     // a certificate bundle trusted instead of the system's
//
// An address is "https://..." or "asset:PATH" (a shipped copy in the asset tree); any other is
// refused with a log line and reads as missing. The lists of an entry are parallel; what one
// list lacks counts as "no own document" for that language.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "game/policy/DocTransfer.h"
#include "game/policy/PolicyView.h"

namespace PolicyPopup {

struct AccountData {
    int viewStyleIndex = 0;
    std::vector<std::string> policyLanguages;
    std::vector<bool> neededLanguages;
    std::vector<std::string> localUrls;
};

// The address of the document for `language`: its own when it is listed, needed and has an
// address, else the first address; none when the first is missing too.
std::optional<std::string> ChooseDocumentUrl(const AccountData& account, const std::string& language);

struct PolicySettings {
    static constexpr const char* kResourcePath = "Settings/policy";
    static constexpr const char* kSaveFolderFile = "policy.json";
    static constexpr double kMinTransferSeconds = 11;

    int accountIndex = 0;
    PolicyViewOrientation viewOrientation = PolicyViewOrientation::Portrait;
    std::vector<AccountData> accountDatas;
    TransferSettings transfer;

    static eng::Result<PolicySettings> Parse(std::string_view json, std::string_view source = kResourcePath);
    // The save folder's file when there is one (`saveDir` may be empty), else the resource; a
    // missing or broken file is logged and gives settings without addresses (the error window).
    static PolicySettings Load(const std::string& saveDir);

    // The entry that applies (accountIndex checked; none when there are no entries).
    const AccountData* Account() const;
};

}  // namespace PolicyPopup
