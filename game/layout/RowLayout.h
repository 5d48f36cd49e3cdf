#pragma once
// Lays the active children of its rectangle out in a row, left to right, each at its own width
// with `spacing` between them and `padding` at both ends, centred vertically; the rectangle's
// width grows to fit them (a scrolled row's content). Laid out again after each frame in which
// the children or their active flags changed.
#include <cstdint>

#include "engine/core/Component.h"

class RowLayout : public eng::Component {
public:
    float spacing = 16;
    float padding = 16;

    // Places the children now.
    void Layout();

protected:
    void LateUpdate() override;

private:
    uint64_t signature_ = 0;
};
