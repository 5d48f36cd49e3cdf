#pragma once
// One download of a policy document, polled by the main thread once a frame: a frame never
// waits on the network, and the answer reaches the game on the main thread. Dropping a transfer
// cancels it; a cancelled transfer never answers.
//
// Addresses: "https://..." goes over the network (libcurl's multi interface, TLS verified,
// redirects only to https and at most `maxRedirects`, at most `maxBytes` of body); "asset:PATH"
// reads PATH from the asset tree in the background, which is how the shipped copies are read and
// why a machine without a network still shows the policy. Anything else (http included) is
// refused.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace PolicyPopup {

struct TransferSettings {
    // Seconds the whole transfer may take. Longer than the consent window's own 10 s, so a late
    // answer can still be shown when the player retries.
    double timeoutSeconds = 30;
    double connectTimeoutSeconds = 15;
    // The body may be at most this long; a longer one fails the transfer.
    size_t maxBytes = 512 * 1024;
    int maxRedirects = 3;
    // A certificate bundle trusted instead of the system's (a test's own authority); "" for the
    // system's.
    std::string caFile;
};

struct TransferAnswer {
    uint64_t tag = 0;  // the load it answers
    bool ok = false;
    std::string body;
    std::string contentType;  // as the server sent it ("" for a shipped copy)
    std::string finalUrl;     // the address after redirects, for resolving links
    std::string error;        // why it failed
};

class DocTransfer {
public:
    virtual ~DocTransfer() = default;
    // Advances the transfer; its answer, exactly once, when it is over.
    virtual std::optional<TransferAnswer> Poll() = 0;
};

// The scheme prefix of the shipped copies.
inline constexpr const char* kAssetScheme = "asset:";

// Starts the transfer an address names; an address that may not be read gives a transfer
// that fails at its first poll, with the reason.
std::unique_ptr<DocTransfer> StartTransfer(const std::string& url, uint64_t tag,
                                           const TransferSettings& settings);

// Whether this build can download over the network (false where it was built without libcurl:
// it then reads only the shipped copies).
bool NetworkTransfersAvailable();

}  // namespace PolicyPopup
