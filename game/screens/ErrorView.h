#pragma once
// A debugging aid: shows what a guarded action threw (its type, where it came from, its message
// and, where the platform gives one, its stack trace) instead of letting it pass on.
#include <exception>
#include <functional>

#include "engine/core/Core.h"
#include "engine/ui/Text.h"

class ErrorView : public eng::Component {
public:
    static ErrorView* Instance();

    eng::Ref<eng::Node> viewParent;
    eng::Ref<eng::Text> errorType, errorSource, errorMessage, errorStackTrace;

    // Runs the action; what it throws is shown here.
    void TryCatch(const std::function<void()>& action);
    void Show(const std::exception_ptr& error, const std::string& source = {});
    void Hide();
};
