/*
 * Builds a puzzle piece as a masked node with two larger pictures inside, makes display copies of
 * it, and follows one pointer through a drag. Copy goes through Build with the stored definition,
 * so both kinds of piece are laid out alike. The drag handlers record the pointer and call the
 * owner back, but do not move the piece.
 */
#include "game/minigames/PuzzleItem.h"

#include "engine/ui/Groups.h"
#include "engine/ui/RectTransform.h"

namespace {

eng::RectTransform* CentredRect(eng::Node* n, eng::Vec2 size, eng::Vec2 pos) {
    auto* rt = n->AddComponent<eng::RectTransform>();
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
}

eng::Image* Picture(eng::Node* piece, const char* name, eng::Vec2 size, eng::Vec2 pos) {
    eng::Node* n = piece->CreateChild(name);
    CentredRect(n, size, pos);
    auto* image = n->AddComponent<eng::Image>();
    image->SetPreserveAspect(true);
    image->SetRaycastTarget(false);
    return image;
}

}  // namespace

PuzzleItem* PuzzleItem::Build(eng::Node* parent, const Def& def) {
    eng::Node* n = parent->CreateChild(def.name);
    CentredRect(n, def.size, def.position);
    // The piece's own rectangle takes the touches and clips the pictures to itself.
    n->AddComponent<eng::Image>();
    n->AddComponent<eng::Mask>()->showMaskGraphic = false;
    auto* item = n->AddComponent<PuzzleItem>();
    item->def_ = def;
    // The opposite offset brings the wanted part under the piece's centre: with partCentre x at
    // 200 the picture sits at -200, and a 200-wide piece shows its x range from 100 to 300.
    item->backgroundImage = Picture(n, "Background", def.boardSize, -def.partCentre);
    item->itemImage = Picture(n, "Item", def.boardSize * def.itemScale, -def.partCentre);
    return item;
}

PuzzleItem* PuzzleItem::Copy(eng::Node* parent, const std::string& name) const {
    Def def = def_;
    def.name = name;
    // The original's position was relative to its own parent, so it is not carried over.
    def.position = {};
    PuzzleItem* copy = Build(parent, def);
    eng::Image* background = backgroundImage.Get();
    eng::Image* item = itemImage.Get();
    // The sprites come from the live images because the definition does not hold them.
    copy->SetPictures(background ? background->GetSprite() : nullptr, item ? item->GetSprite() : nullptr);
    copy->CanMove = false;
    if (auto* own = copy->GetNode()->GetComponent<eng::Image>()) own->SetRaycastTarget(false);
    return copy;
}

void PuzzleItem::SetVisible(bool visible) {
    visible_ = visible;
    // Only the two picture nodes are switched; the piece's own node stays active and can still
    // receive drags.
    for (const eng::Ref<eng::Image>& picture : {backgroundImage, itemImage})
        if (eng::Image* image = picture.Get()) image->GetNode()->SetActive(visible);
}

void PuzzleItem::SetPictures(std::shared_ptr<eng::Sprite> background, std::shared_ptr<eng::Sprite> item) {
    if (eng::Image* image = backgroundImage.Get()) image->SetSprite(std::move(background));
    if (eng::Image* image = itemImage.Get()) image->SetSprite(std::move(item));
}

void PuzzleItem::OnBeginDrag(eng::PointerEventData& e) {
    // While one pointer drags the piece, a second one cannot take it over.
    if (!CanMove || dragPointer_ != -1) return;
    dragPointer_ = e.pointerId;
    dragPosition_ = e.position;
    if (OnBeginMove) OnBeginMove(*this, e);
}

void PuzzleItem::OnDrag(eng::PointerEventData& e) {
    if (e.pointerId == dragPointer_) dragPosition_ = e.position;
}

void PuzzleItem::OnEndDrag(eng::PointerEventData& e) {
    if (e.pointerId == dragPointer_) {
        dragPosition_ = e.position;
        // Cleared before the callback, so a handler must identify the pointer from the event;
        // DragPosition still holds the release point.
        dragPointer_ = -1;
    }
    if (OnEndMove) OnEndMove(*this, e);
}
