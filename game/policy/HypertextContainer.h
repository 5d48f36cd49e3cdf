#pragma once
// The link layer of a policy window's main text: the loader registers the document's links
// here, the text reports the id of a pressed link, and the link's address is opened in the
// browser (the device checks it once more: only http and https pages).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/Text.h"

namespace PolicyPopup {

class HypertextContainer : public eng::Component {
public:
    // The text whose links this layer opens.
    eng::Ref<eng::Text> text;
    // Opens an address; the device's browser unless a test sets it.
    std::function<bool(const std::string&)> openUrl;

    // Forgets every link (a new document is on its way).
    void Clear() { links_.clear(); }
    // The links of the shown document: id i opens links[i].
    void SetLinks(std::vector<std::string> links) { links_ = std::move(links); }
    const std::vector<std::string>& Links() const { return links_; }
    // What pressing the link with this id does; false for an id the document does not have.
    bool OpenLink(const std::string& id);

protected:
    void Start() override;

private:
    std::vector<std::string> links_;
    eng::ScopedConnection clicks_;
};

}  // namespace PolicyPopup
