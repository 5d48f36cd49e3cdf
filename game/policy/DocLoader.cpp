/*
 * Runs one policy load at a time. Init resets the last outcome and starts a transfer, Pump polls
 * it, and Take turns its answer into header, text and links. The state leaves Loading in Take, for
 * Loaded or Failed, or in Cancel, for Idle. The tag ties an answer to the load that asked for it.
 */
#include "game/policy/DocLoader.h"

namespace PolicyPopup {

void DocLoader::Init(const std::string& textUrl, eng::Color hyperlinkColor,
                     HypertextContainer* hrefContainer) {
    // Cancelling before the tag moves on lets the log name the old load.
    Cancel();
    ++tag_;
    url_ = textUrl;
    header_.clear();
    text_.clear();
    failure_.clear();
    convertOptions.hyperlinkColor = hyperlinkColor;
    container_ = eng::Ref<HypertextContainer>(hrefContainer);
    if (hrefContainer) hrefContainer->Clear();  // the last document's links go with it
    // Loading has to be set before an answer can be taken: Take drops one that arrives in another
    // state, including the failure made up below when no transfer starts.
    state_ = State::Loading;
    eng::Log::Info("POLICY: loading \"{}\" (load {})", textUrl, tag_);
    transfer_ = startTransfer ? startTransfer(textUrl, tag_) : StartTransfer(textUrl, tag_, transferSettings);
    if (!transfer_) Take(TransferAnswer{.tag = tag_, .error = "no transfer could be started"});
}

std::optional<bool> DocLoader::Result() const {
    if (state_ == State::Loaded) return true;
    if (state_ == State::Failed) return false;
    return std::nullopt;
}

void DocLoader::Cancel() {
    if (transfer_) eng::Log::Info("POLICY: load {} cancelled", tag_);
    transfer_.reset();
    // Loaded and Failed survive a cancel, so a finished result stays readable.
    if (state_ == State::Loading) state_ = State::Idle;
}

void DocLoader::Pump() {
    if (!transfer_) return;
    std::optional<TransferAnswer> answer = transfer_->Poll();
    if (!answer) return;
    // A transfer answers once, so it is dropped here and later frames return at the top.
    transfer_.reset();
    Take(std::move(*answer));
}

void DocLoader::Take(TransferAnswer answer) {
    if (answer.tag != tag_ || state_ != State::Loading) {
        eng::Log::Warning("POLICY: an answer for load {} came during load {}; dropped", answer.tag, tag_);
        return;
    }
    if (!answer.ok) {
        state_ = State::Failed;
        failure_ = answer.error;
        eng::Log::Error("POLICY: \"{}\" could not be read: {}", url_, failure_);
        return;
    }
    ConvertOptions options = convertOptions;
    options.baseUrl = answer.finalUrl.empty() ? url_ : answer.finalUrl;
    options.declaredCharset = CharsetFromContentType(answer.contentType);
    ConvertedDocument doc = ConvertHtml(answer.body, options);
    // A page without a usable title or first h1 fails even if it has text.
    if (doc.header.empty() || doc.body.empty()) {
        state_ = State::Failed;
        failure_ = doc.header.empty() ? "the document has no title" : "the document has no text";
        eng::Log::Error("POLICY: \"{}\": {}", url_, failure_);
        return;
    }
    if (doc.truncated) eng::Log::Warning("POLICY: \"{}\" is longer than the window shows; cut off", url_);
    if (doc.refusedLinks > 0)
        eng::Log::Warning("POLICY: {} links of \"{}\" are shown as plain text", doc.refusedLinks, url_);
    header_ = std::move(doc.header);
    text_ = std::move(doc.body);
    if (HypertextContainer* c = container_.Get()) c->SetLinks(std::move(doc.links));
    state_ = State::Loaded;
    eng::Log::Info("POLICY: \"{}\" loaded ({} charset)", url_, doc.charset);
}

}  // namespace PolicyPopup
