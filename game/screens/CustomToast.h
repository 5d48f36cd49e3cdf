#pragma once
// A short message that fades in, stays a moment and fades out. A new message cuts the one
// showing off and starts again from transparent. ToastMessage is the door the rest of the game
// uses; without a toast in the scene the message is dropped.
#include <string>

#include "engine/core/Core.h"
#include "engine/ui/Groups.h"
#include "engine/ui/Text.h"

class CustomToast : public eng::Component {
public:
    eng::Ref<eng::CanvasGroup> canvasGroup;
    eng::Ref<eng::Text> text;
    // Seconds fully visible.
    float showTime = 0.8f;

    void Show(const std::string& message);
    float AnimaTime() const { return animaTime_; }

protected:
    void Start() override;

private:
    float animaTime_ = 0.2f;
};

struct ToastMessage {
    static CustomToast* CustomToastInstance();
    static void ShowCustom(const std::string& message);
};
