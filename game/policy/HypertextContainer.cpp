/*
 * Turns a press on a link in the text into an opened address, using the link id as an index into
 * the registered list.
 */
#include "game/policy/HypertextContainer.h"

#include <charconv>

#include "engine/platform/Device.h"

namespace PolicyPopup {

void HypertextContainer::Start() {
    if (eng::Text* t = text.Get())
        clicks_ = t->OnLinkClicked.Connect([this](const std::string& id) { OpenLink(id); });
}

bool HypertextContainer::OpenLink(const std::string& id) {
    size_t index = 0;
    auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), index);
    // The whole id must be a number below the link count: "1x", "" and "-1" are refused.
    if (error != std::errc() || end != id.data() + id.size() || index >= links_.size()) {
        eng::Log::Warning("POLICY: the text has no link \"{}\"", id);
        return false;
    }
    const std::string& url = links_[index];
    return openUrl ? openUrl(url) : eng::Device::OpenURL(url);
}

}  // namespace PolicyPopup
