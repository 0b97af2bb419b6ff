#pragma once
// Weak references to engine objects. Anything that outlives a frame and points at a
// node or component (a tween's target, a routine's owner, a listener) keeps one of
// these, so a destroyed target is seen as gone and never dereferenced.
#include <memory>

namespace engine {

/// Identity plus liveness of something that can be animated or listened to.
struct TargetRef {
    const void* id = nullptr;          ///< identity used to stop all tweens of a target
    std::weak_ptr<const void> life;    ///< expires when the target is destroyed

    /// True while the target still exists.
    bool IsAlive() const { return id != nullptr && !life.expired(); }
};

/// Base of every object others may refer to weakly: its life token expires in its destructor.
class LifeTracked {
public:
    LifeTracked() : life_(std::make_shared<char>(0)) {}
    LifeTracked(const LifeTracked&) : life_(std::make_shared<char>(0)) {}
    LifeTracked& operator=(const LifeTracked&) { return *this; }
    virtual ~LifeTracked() = default;

    /// The token whose expiry tells weak holders that this object is gone.
    std::weak_ptr<const void> LifeToken() const { return life_; }
    /// This object as a tween or listener target.
    TargetRef AsTarget() const { return TargetRef{this, life_}; }

protected:
    /// Ends the object's life early (before its memory goes), e.g. when it is destroyed
    /// but its storage is released at the end of the frame.
    void ExpireLife() { life_.reset(); }
    bool IsLifeExpired() const { return !life_; }

private:
    std::shared_ptr<const void> life_;
};

/// A weak, checked reference to a LifeTracked object of type T.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* object) : ptr_(object), life_(object ? object->LifeToken() : std::weak_ptr<const void>{}) {}

    /// The object, or nullptr when it was destroyed or never set.
    T* Get() const { return life_.expired() ? nullptr : ptr_; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const WeakRef& other) const { return Get() == other.Get(); }
    void Reset() { ptr_ = nullptr; life_.reset(); }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<const void> life_;
};

}  // namespace engine
