#pragma once
// Multicast notifications. A listener either keeps the ScopedConnection it gets (the link ends
// when that handle dies) or binds the link to an owner object (it ends when the owner dies).
// Either way no callback reaches a destroyed subscriber. Emitting while listeners connect or
// disconnect is safe: a listener added during an emit is first called on the next emit.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace eng {

namespace detail {
struct SignalCore {
    virtual ~SignalCore() = default;
    virtual void Disconnect(uint64_t id) = 0;
};
}  // namespace detail

class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(std::weak_ptr<detail::SignalCore> core, uint64_t id) : core_(std::move(core)), id_(id) {}
    ~ScopedConnection() { Disconnect(); }
    ScopedConnection(ScopedConnection&& o) noexcept : core_(std::move(o.core_)), id_(o.id_) { o.id_ = 0; }
    ScopedConnection& operator=(ScopedConnection&& o) noexcept {
        if (this != &o) {
            Disconnect();
            core_ = std::move(o.core_);
            id_ = o.id_;
            o.id_ = 0;
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;

    void Disconnect() {
        if (id_ == 0) return;
        if (auto c = core_.lock()) c->Disconnect(id_);
        id_ = 0;
    }
    bool Connected() const { return id_ != 0 && !core_.expired(); }

private:
    std::weak_ptr<detail::SignalCore> core_;
    uint64_t id_ = 0;
};

template <class... Args>
class Signal {
public:
    using Fn = std::function<void(Args...)>;

    Signal() : core_(std::make_shared<Core>()) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // The link lasts as long as the returned handle.
    [[nodiscard]] ScopedConnection Connect(Fn fn) {
        uint64_t id = core_->Add(std::move(fn), Ref<Object>(), false);
        return ScopedConnection(core_, id);
    }
    // The link lasts as long as owner lives (or until Disconnect(owner)).
    void Connect(Object* owner, Fn fn) { core_->Add(std::move(fn), Ref<Object>(owner), true); }
    // Removes every link bound to owner.
    void Disconnect(Object* owner) {
        for (auto& s : core_->slots)
            if (s.bound && s.owner == owner) s.fn = nullptr;
    }
    void DisconnectAll() {
        for (auto& s : core_->slots) s.fn = nullptr;
    }

    void Emit(Args... args) const {
        auto core = core_;  // a listener may destroy the signal's holder
        ++core->emitting;
        size_t n = core->slots.size();
        for (size_t i = 0; i < n; ++i) {
            auto& s = core->slots[i];
            if (!s.fn) continue;
            if (s.bound && !s.owner.Get()) {
                s.fn = nullptr;
                continue;
            }
            Fn fn = s.fn;  // the slot may be cleared or the vector grow inside the call
            fn(args...);
        }
        if (--core->emitting == 0) core->Compact();
    }
    void operator()(Args... args) const { Emit(args...); }

    size_t ListenerCount() const {
        size_t n = 0;
        for (auto& s : core_->slots)
            if (s.fn && (!s.bound || s.owner.Get())) ++n;
        return n;
    }

private:
    struct Slot {
        uint64_t id;
        Fn fn;
        Ref<Object> owner;
        bool bound;
    };
    struct Core : detail::SignalCore {
        std::vector<Slot> slots;
        uint64_t nextId = 1;
        int emitting = 0;
        uint64_t Add(Fn fn, Ref<Object> owner, bool bound) {
            uint64_t id = nextId++;
            slots.push_back({id, std::move(fn), owner, bound});
            return id;
        }
        void Disconnect(uint64_t id) override {
            for (auto& s : slots)
                if (s.id == id) s.fn = nullptr;
            if (emitting == 0) Compact();
        }
        void Compact() {
            std::erase_if(slots, [](const Slot& s) { return !s.fn; });
        }
    };
    std::shared_ptr<Core> core_;
};

}  // namespace eng
