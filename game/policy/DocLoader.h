#pragma once
// Downloads a policy document and turns it into the header and body the window shows. Each
// Init starts a new load with a new tag and cancels the one before, so an old transfer's late
// answer never becomes the result of the new load. The transfer is polled in this component's
// per-frame step: every result is taken on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Core.h"
#include "game/policy/DocTransfer.h"
#include "game/policy/HypertextContainer.h"
#include "game/policy/PolicyDocument.h"

namespace PolicyPopup {

class DocLoader : public eng::Component {
public:
    enum class State { Idle, Loading, Loaded, Failed };
    // Starts a transfer for a load (tests give a fake); the real one by default.
    using TransferFactory = std::function<std::unique_ptr<DocTransfer>(const std::string& url, uint64_t tag)>;
    TransferFactory startTransfer;
    TransferSettings transferSettings;
    ConvertOptions convertOptions;

    // Starts downloading the document at `textUrl` and forgets the last outcome. Links will
    // show in `hyperlinkColor` and are registered with `hrefContainer`.
    void Init(const std::string& textUrl, eng::Color hyperlinkColor, HypertextContainer* hrefContainer);
    // Unset while the download runs (or before any), true on success, false on failure.
    std::optional<bool> Result() const;
    State CurrentState() const { return state_; }
    // The tag of the current load (0 before the first).
    uint64_t LoadTag() const { return tag_; }
    const std::string& LoadedHeader() const { return header_; }
    const std::string& LoadedText() const { return text_; }
    // Why the last load failed.
    const std::string& Failure() const { return failure_; }
    // Stops the running transfer, if any; its answer is never taken.
    void Cancel();
    // Polls the transfer once (the per-frame step).
    void Pump();

protected:
    void Update() override { Pump(); }
    void OnDestroy() override { Cancel(); }

private:
    void Take(TransferAnswer answer);
    std::unique_ptr<DocTransfer> transfer_;
    uint64_t tag_ = 0;
    State state_ = State::Idle;
    std::string url_;
    std::string header_, text_, failure_;
    eng::Ref<HypertextContainer> container_;
};

}  // namespace PolicyPopup
