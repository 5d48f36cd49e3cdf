/*
 * Catches what an action throws, writes it to the log and shows it in a panel. TryCatch passes the
 * current exception to Show, which rethrows it to sort standard exceptions from other types; Hide
 * switches the panel off and leaves its texts as they are.
 */
#include "game/screens/ErrorView.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

// The demangler allocates its result with malloc, hence std::free as the deleter.
// "St13runtime_error" becomes "std::runtime_error"; if demangling fails, the raw name is returned.
std::string Demangled(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                               std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(name);
}

void Put(const eng::Ref<eng::Text>& label, const std::string& s) {
    if (eng::Text* t = label.Get()) t->SetText(s);
}

}  // namespace

ErrorView* ErrorView::Instance() {
    static eng::InstanceLookup<ErrorView> lookup;
    return lookup.Get();
}

void ErrorView::TryCatch(const std::function<void()>& action) {
    if (!action) return;
    try {
        action();
    } catch (...) {
        Show(std::current_exception(), "ErrorView::TryCatch");
    }
}

void ErrorView::Show(const std::exception_ptr& error, const std::string& source) {
    // These values stand when the error pointer is null: nothing is rethrown, yet the panel still
    // opens.
    std::string type = "unknown", message;
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // Caught by reference, so typeid gives the thrown class and not std::exception.
        type = Demangled(typeid(e).name());
        message = e.what();
    } catch (...) {
#ifndef __EMSCRIPTEN__
        // The browser build's exceptions cannot name a thrown type that is not a std::exception.
        if (const std::type_info* t = abi::__cxa_current_exception_type()) type = Demangled(t->name());
#endif
    }
    Put(errorType, type);
    Put(errorSource, source);
    Put(errorMessage, message);
    Put(errorStackTrace, "");  // C++ exceptions carry no trace here
    eng::Log::Error("ERROR VIEW: {} from {}: {}", type, source, message);
    if (eng::Node* n = viewParent.Get()) n->SetActive(true);
}

void ErrorView::Hide() {
    if (eng::Node* n = viewParent.Get()) n->SetActive(false);
}
