/*
 * Fills a picture from one edge while a mirrored copy slides through a mask over it. Fill only
 * resets the value and sets the duration; Update then advances the value each frame, with a
 * positive duration marking a running fill. Every change goes through SetFillValue, which keeps
 * the picture's fill, the copy's fill and the copy's position in step.
 */
#include "game/screens/LabelFill.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Groups.h"
#include "engine/ui/RectTransform.h"

namespace {
// One row per fill direction. Picture and copy fill along the same axis from opposite origins.
struct DirectionSetup {
    eng::Image::FillMethod method;
    int pictureOrigin, inverseOrigin;
    eng::Vec2 mirror;  // the inverse's rotation by 180 degrees about x or y, as a mirroring scale
    bool vertical;     // slides up by the height, else right by the width
    float sign;        // factor = sign * (2v - 1)
};

// TopToBottom, BottomToTop, RightToLeft, LeftToRight.
constexpr DirectionSetup kSetups[4] = {
    {eng::Image::FillMethod::Vertical, 1, 0, {1, -1}, true, -1},
    {eng::Image::FillMethod::Vertical, 0, 1, {1, -1}, true, 1},
    {eng::Image::FillMethod::Horizontal, 1, 0, {-1, 1}, false, -1},
    {eng::Image::FillMethod::Horizontal, 0, 1, {-1, 1}, false, 1},
};

// A value outside the enum is clamped to the nearest row, so 7 reads as LeftToRight.
const DirectionSetup& SetupFor(LabelFill::FillDirection d) {
    int i = std::clamp(int(d), 0, 3);
    return kSetups[i];
}
}  // namespace

eng::Image* LabelFill::ThisImage() {
    if (!thisImage_) thisImage_ = GetComponent<eng::Image>();
    return thisImage_.Get();
}

void LabelFill::SetFillValue(float v) {
    // NaN would pass through std::clamp unchanged, so non-finite values become 0 first.
    fillValue_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    if (eng::Image* img = ThisImage()) img->SetFillAmount(fillValue_);
    eng::Image* inv = inverseImage_.Get();
    if (!inv) return;
    inv->SetFillAmount(1 - fillValue_);
    const DirectionSetup& s = SetupFor(fillDirection);
    eng::RectTransform* rt = inv->GetRectTransform();
    if (!rt) return;
    eng::Vec2 size = rt->Size();
    // The factor runs from -sign to +sign as the value goes from 0 to 1. For LeftToRight, 200
    // wide, at 0.25: 2 * 0.25 - 1 = -0.5, so the copy sits 100 to the left with 0.75 of it filled.
    float factor = s.sign * (2 * fillValue_ - 1);
    rt->SetAnchoredPosition(s.vertical ? eng::Vec2{0, factor * size.y} : eng::Vec2{factor * size.x, 0});
}

void LabelFill::Fill(float duration, std::function<void()> onComplete) {
    SetFillValue(0);
    // Update takes a duration of 0 or less as no fill, so the minimum makes sure that even a zero
    // duration runs and reaches its completion.
    fillDuration = std::max(0.001f, std::isfinite(duration) ? duration : 0.0f);
    OnCompleteCallback = std::move(onComplete);
}

void LabelFill::Awake() {
    eng::Image* img = ThisImage();
    if (!img) {
        eng::Log::Warning("LABEL FILL: {} has no image to fill", node().Name());
        return;
    }
    img->SetType(eng::Image::Type::Filled);
    SetFillValue(0);
}

void LabelFill::Start() {
    if (!inverseImage_) {
        CreateInverseImage();
        // Awake set the value before the copy existed; this applies it to the copy, which starts
        // whole and one full size off the picture.
        SetFillValue(0);
    }
}

void LabelFill::Update() {
    if (fillDuration <= 0) return;
    eng::Engine* e = eng::Engine::Current();
    float dt = e ? e->GetClock().DeltaTime() : 0;
    SetFillValue(fillValue_ + dt / fillDuration);
    // The exact comparison works because the clamp returns exactly 1.0f once the sum reaches or
    // passes it.
    if (fillValue_ == 1.0f) {
        // Ends the fill, so the next Update does not run the completion again.
        fillDuration = 0;
        if (OnCompleteCallback) OnCompleteCallback();
    }
}

void LabelFill::CreateInverseImage() {
    eng::Image* picture = ThisImage();
    eng::RectTransform* pictureRect = picture ? picture->GetRectTransform() : nullptr;
    if (!picture || !pictureRect) return;
    eng::Engine* engine = eng::Engine::Current();
    // Both early returns come before this line; one added further down would skip the matching
    // EndBatch.
    if (engine) engine->BeginBatch();

    // The mask: a copy of the picture's node without its sprite, stretched over the picture,
    // clipping without drawing itself.
    eng::Node* maskNode = node().CreateChild("Auto_Mask");
    maskNode->SetLayer(node().Layer());
    auto* maskRect = maskNode->AddComponent<eng::RectTransform>();
    maskRect->SetAnchors({0, 0}, {1, 1});
    maskRect->SetPivot({0.5f, 0.5f});
    // With the anchors at the parent's corners, a zero delta means exactly the parent's size.
    maskRect->SetSizeDelta({0, 0});
    maskRect->SetAnchoredPosition({0, 0});
    auto* maskImage = maskNode->AddComponent<eng::Image>();
    maskImage->SetRaycastTarget(picture->RaycastTarget());
    maskImage->SetSprite(nullptr);
    auto* mask = maskNode->AddComponent<eng::Mask>();
    mask->showMaskGraphic = false;

    // The inverse: the picture again, its own size, centred, mirrored.
    eng::Node* invNode = maskNode->CreateChild("Auto_Inverse");
    invNode->SetLayer(node().Layer());
    auto* invRect = invNode->AddComponent<eng::RectTransform>();
    invRect->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    invRect->SetPivot({0.5f, 0.5f});
    invRect->SetAnchoredPosition({0, 0});
    // With both anchors at one point the delta is the size itself. It is taken once, so a later
    // resize of the picture does not reach the copy.
    invRect->SetSizeDelta(pictureRect->Size());
    auto* inv = invNode->AddComponent<eng::Image>(picture->GetSprite());
    inv->SetColor(picture->GetColor());
    inv->SetMaterial(picture->GetMaterial());
    inv->SetRaycastTarget(picture->RaycastTarget());
    inv->SetPreserveAspect(picture->PreserveAspect());
    inverseImage_ = inv;

    const DirectionSetup& s = SetupFor(fillDirection);
    picture->SetType(eng::Image::Type::Filled);
    picture->SetFillMethod(s.method);
    picture->SetFillOrigin(s.pictureOrigin);
    inv->SetType(eng::Image::Type::Filled);
    inv->SetFillMethod(s.method);
    inv->SetFillOrigin(s.inverseOrigin);
    invNode->SetLocalScale(s.mirror);

    if (engine) engine->EndBatch();
}
