#pragma once
// Weak handles. A scene object or component owns an Anchor; a Ref shares it and reads as empty
// once the target is gone, so a reference held in a field never dangles.

#include <memory>

namespace si {

struct Anchor {
    bool alive = true;
};

// Owned by the target; cut() when the target goes away.
class AnchorOwner {
public:
    AnchorOwner() : anchor_(std::make_shared<Anchor>()) {}
    AnchorOwner(const AnchorOwner&) = delete;
    AnchorOwner& operator=(const AnchorOwner&) = delete;
    ~AnchorOwner() { cut(); }
    void cut() { anchor_->alive = false; }
    const std::shared_ptr<Anchor>& anchor() const { return anchor_; }

private:
    std::shared_ptr<Anchor> anchor_;
};

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }
    template <typename U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) { reset(other.get()); }

    T* get() const { return anchor_ && anchor_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    void reset(T* target = nullptr) {
        ptr_ = target;
        anchor_ = target ? target->liveness_anchor() : nullptr;
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<Anchor> anchor_;
};

}  // namespace si
