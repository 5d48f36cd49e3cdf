#pragma once
// What a tween is identified by, for IsTweening and Kill: a number, a text, or an object's
// identity (its slot and generation; the id keeps nothing alive and never matches a later
// object that reuses the slot).
#include <concepts>
#include <cstdint>
#include <string>

#include "engine/core/Object.h"

namespace eng {

class TweenId {
public:
    TweenId() = default;  // no id: matches nothing
    template <std::integral I>
    requires(!std::same_as<I, bool>) TweenId(I value) : kind_(Kind::Number), number_(int64_t(value)) {}
    TweenId(std::string text) : kind_(Kind::Text), text_(std::move(text)) {}
    TweenId(const char* text) : kind_(Kind::Text), text_(text ? text : "") {}
    TweenId(const Object* object) {
        if (!object) return;
        kind_ = Kind::Object;
        number_ = object->SlotIndex();
        generation_ = object->Generation();
    }

    bool IsSet() const { return kind_ != Kind::None; }
    bool operator==(const TweenId& o) const {
        if (kind_ != o.kind_ || kind_ == Kind::None) return false;
        if (kind_ == Kind::Text) return text_ == o.text_;
        return number_ == o.number_ && generation_ == o.generation_;
    }

private:
    enum class Kind : uint8_t { None, Number, Text, Object };
    Kind kind_ = Kind::None;
    uint32_t generation_ = 0;
    int64_t number_ = 0;
    std::string text_;
};

}  // namespace eng
