#pragma once
// Every engine object (node, component) has a slot in one registry; a Ref<T> remembers the slot
// and its generation, so it reads null once the object is gone instead of dangling.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace eng {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t SlotIndex() const { return slot_; }
    uint32_t Generation() const { return generation_; }
    // True once a destroy has been asked for (deferred destroys end with the frame).
    bool IsDestroyRequested() const { return destroyRequested_; }

    // The object at a slot if it still has the given generation, else null.
    static Object* Resolve(uint32_t slot, uint32_t generation);
    static size_t LiveCount();

protected:
    bool destroyRequested_ = false;
    friend class Engine;

private:
    uint32_t slot_;
    uint32_t generation_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* obj) {
        static_assert(std::is_base_of_v<Object, T>, "Ref<T> needs an eng::Object");
        if (obj) {
            slot_ = static_cast<const Object*>(obj)->SlotIndex();
            generation_ = static_cast<const Object*>(obj)->Generation();
        }
    }
    // A plain copy of slot and generation: converting never looks at the registry, so a handle
    // taken on the main thread may be converted on any thread (only Get must stay on the main one).
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : slot_(other.slot_), generation_(other.generation_) {}

    T* Get() const {
        if (generation_ == 0) return nullptr;
        return static_cast<T*>(Object::Resolve(slot_, generation_));
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return slot_ == o.slot_ && generation_ == o.generation_; }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() { generation_ = 0; }

private:
    template <class U>
    friend class Ref;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;  // 0 never names an object
};

}  // namespace eng
