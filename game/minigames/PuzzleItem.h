#pragma once
// One piece of the picture puzzle. The piece is a window onto the whole board: its own rectangle
// clips two board-sized pictures (the background and, over it, the prize) that lie offset so that
// the piece shows its own part of them, wherever the piece itself is put.
//
// A drag that starts on the piece reaches OnBeginMove only while CanMove is set; the end of any
// drag on it always reaches OnEndMove, with the pointer it came from, so the owner can tell the
// drag it took from one it never took. While a drag lasts the piece keeps where its pointer is.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Core.h"
#include "engine/render/Sprite.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"

class PuzzleItem : public eng::Component,
                   public eng::IBeginDragHandler,
                   public eng::IDragHandler,
                   public eng::IEndDragHandler {
public:
    // How a piece is made.
    struct Def {
        std::string name = "Puzzle Item";
        eng::Vec2 position;             // anchored position in the parent (centre pivot)
        eng::Vec2 size{200, 200};       // the piece's own rectangle
        eng::Vec2 boardSize{600, 600};  // the whole picture
        // Where the piece's centre lies in the picture, from the picture's centre: the part it shows.
        eng::Vec2 partCentre;
        float itemScale = 0.8f;  // the prize's share of the picture's size
    };

    using MoveHandler = std::function<void(PuzzleItem& item, const eng::PointerEventData& pointer)>;

    eng::Ref<eng::Image> backgroundImage, itemImage;
    bool CanMove = false;
    MoveHandler OnBeginMove, OnEndMove;

    // A piece under `parent`, showing the part of the pictures that `def` says.
    static PuzzleItem* Build(eng::Node* parent, const Def& def);
    // A piece that looks like this one now (its part, size and pictures), under `parent`, that
    // cannot be moved and takes no touches.
    PuzzleItem* Copy(eng::Node* parent, const std::string& name) const;

    const Def& Definition() const { return def_; }
    // Both pictures shown or hidden.
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    void SetPictures(std::shared_ptr<eng::Sprite> background, std::shared_ptr<eng::Sprite> item);

    // The pointer of the drag on this piece and where it last was (game-area pixels); -1 when
    // no drag is going on.
    int DragPointer() const { return dragPointer_; }
    eng::Vec2 DragPosition() const { return dragPosition_; }

protected:
    void OnBeginDrag(eng::PointerEventData& e) override;
    void OnDrag(eng::PointerEventData& e) override;
    void OnEndDrag(eng::PointerEventData& e) override;

private:
    Def def_;
    bool visible_ = true;
    int dragPointer_ = -1;
    eng::Vec2 dragPosition_;
};
