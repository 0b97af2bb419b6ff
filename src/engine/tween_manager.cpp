/*
 * Keeps tweens in numbered slots and drives them frame by frame. A creation call checks its
 * arguments, builds the tween and passes it to Add, which stores it in a slot and queues its index
 * in pending_. Update moves pending_ into active_, advances the tweens there and then lets Compact
 * fire OnKill and free the slots. Kills and transfers into a sequence only mark or empty a slot,
 * so the index lists keep their shape while they are walked. A slot's generation rises when its
 * tween leaves, which makes old handles inert.
 */
#include "engine/tween_manager.h"

#include <cmath>

#include "engine/log.h"
#include "engine/tween_core.h"

namespace engine {

using tween_detail::TweenBase;

namespace {
// Turns negative, NaN and infinite lengths into 0, so -0.5 gives a zero-length tween instead of an
// error. Such a tween has one effective loop whatever SetLoops was given.
float CleanDuration(float seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0.f; }
}  // namespace

// The reserved 256 entries are no limit. Growth past them is harmless to handles, which hold an
// index and not a pointer.
TweenManager::TweenManager() {
    slots_.reserve(256);
    freeSlots_.reserve(256);
    active_.reserve(256);
    pending_.reserve(256);
}

// Defined where tween_core.h makes TweenBase a complete type, which the unique_ptr in a slot needs
// in order to delete it.
TweenManager::~TweenManager() = default;

TweenHandle TweenManager::Add(std::unique_ptr<TweenBase> tween, TargetRef target) {
    // The id has to be read before the next line moves the target away. A target with a null id
    // leaves the tween unbound, so KillTweensOf and CountOf pass over it.
    tween->hasTarget = target.id != nullptr;
    tween->target = std::move(target);
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = uint32_t(slots_.size());
        slots_.emplace_back();
    }
    slots_[index].tween = std::move(tween);
    // Queued rather than put into active_, because Add may be called from a callback while Update
    // or Compact is walking active_.
    pending_.push_back(index);
    return TweenHandle(this, index, slots_[index].generation);
}

TweenHandle TweenManager::To(TargetRef target, std::function<float()> getter, std::function<void(float)> setter,
                             float end, float duration) {
    // An empty std::function throws when called, so it is refused here and the caller gets a
    // default handle, on which further chained calls do nothing.
    if (!getter || !setter) {
        log::Err("Tween", "a tween needs a getter and a setter; none started");
        return {};
    }
    return Add(tween_detail::MakeTo(std::move(getter), std::move(setter), end, CleanDuration(duration)), std::move(target));
}

TweenHandle TweenManager::To(TargetRef target, std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end,
                             float duration) {
    if (!getter || !setter) {
        log::Err("Tween", "a tween needs a getter and a setter; none started");
        return {};
    }
    return Add(tween_detail::MakeTo(std::move(getter), std::move(setter), end, CleanDuration(duration)), std::move(target));
}

TweenHandle TweenManager::To(TargetRef target, std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end,
                             float duration) {
    if (!getter || !setter) {
        log::Err("Tween", "a tween needs a getter and a setter; none started");
        return {};
    }
    return Add(tween_detail::MakeTo(std::move(getter), std::move(setter), end, CleanDuration(duration)), std::move(target));
}

TweenHandle TweenManager::To(TargetRef target, std::function<Color()> getter, std::function<void(Color)> setter,
                             Color end, float duration) {
    if (!getter || !setter) {
        log::Err("Tween", "a tween needs a getter and a setter; none started");
        return {};
    }
    return Add(tween_detail::MakeTo(std::move(getter), std::move(setter), end, CleanDuration(duration)), std::move(target));
}

TweenHandle TweenManager::Fill(TargetRef target, std::function<float()> getter, std::function<void(float)> setter,
                               float end, float duration) {
    // Limits the end to 0..1: 1.4 becomes 1 and -0.2 becomes 0. NaN and both infinities become 0,
    // so positive infinity does not mean full.
    const float clamped = std::isfinite(end) ? std::fmin(1.f, std::fmax(0.f, end)) : 0.f;
    return To(std::move(target), std::move(getter), std::move(setter), clamped, duration);
}

TweenHandle TweenManager::Rotate(TargetRef target, std::function<float()> getter, std::function<void(float)> setter,
                                 float endDegrees, float duration, RotateMode mode) {
    if (!getter || !setter) {
        log::Err("Tween", "a rotation tween needs a getter and a setter; none started");
        return {};
    }
    return Add(tween_detail::MakeRotate(std::move(getter), std::move(setter), endDegrees, CleanDuration(duration), mode),
               std::move(target));
}

TweenHandle TweenManager::Punch(TargetRef target, std::function<Vec3()> getter, std::function<void(Vec3)> setter,
                                Vec3 punch, float duration, int vibrato, float elasticity) {
    // Unlike To, a punch without a positive, finite duration is not created at all, and nothing is
    // logged. Writing the test as !(duration > 0) also catches NaN.
    if (!getter || !setter || !(duration > 0) || !std::isfinite(duration)) return {};
    return Add(tween_detail::MakePunch(std::move(getter), std::move(setter), punch, duration, vibrato, elasticity),
               std::move(target));
}

TweenHandle TweenManager::Punch(TargetRef target, std::function<Vec2()> getter, std::function<void(Vec2)> setter,
                                Vec2 punch, float duration, int vibrato, float elasticity) {
    if (!getter || !setter || !(duration > 0) || !std::isfinite(duration)) return {};
    return Add(tween_detail::MakePunch(std::move(getter), std::move(setter), punch, duration, vibrato, elasticity),
               std::move(target));
}

TweenHandle TweenManager::Punch(TargetRef target, std::function<float()> getter, std::function<void(float)> setter,
                                float punch, float duration, int vibrato, float elasticity) {
    if (!getter || !setter || !(duration > 0) || !std::isfinite(duration)) return {};
    return Add(tween_detail::MakePunch(std::move(getter), std::move(setter), punch, duration, vibrato, elasticity),
               std::move(target));
}

TweenHandle TweenManager::Value(float from, float to, float duration, std::function<void(float)> onValue,
                                TargetRef target) {
    if (!onValue) {
        log::Err("Tween", "a value tween needs a callback; none started");
        return {};
    }
    // The start value comes from a getter that returns the captured number, so this is an ordinary
    // float tween with onValue as its setter.
    return Add(tween_detail::MakeTo([from] { return from; }, std::move(onValue), to, CleanDuration(duration)),
               std::move(target));
}

// A sequence lives in a slot like a plain tween. Only the handle type differs, built again from
// the same index and generation.
SequenceHandle TweenManager::CreateSequence(TargetRef target) {
    TweenHandle h = Add(std::make_unique<tween_detail::Sequence>(), std::move(target));
    return SequenceHandle(this, h.index_, h.generation_);
}

// Returns null for an index out of range, an outdated generation or an emptied slot. The pointer
// refers to the heap object, so it survives growth of slots_ but not the release of the tween.
TweenBase* TweenManager::Find(uint32_t index, uint32_t generation) const {
    if (index >= slots_.size() || slots_[index].generation != generation) return nullptr;
    return slots_[index].tween.get();
}

// Stops or completes a tween but leaves it in its slot; Compact removes it during an Update and
// calls OnKill there. A finished tween is left alone, so a second kill has no effect.
void TweenManager::KillTween(TweenBase& t, bool complete) {
    if (t.Finished()) return;
    needsCompact_ = true;
    // Endless tweens have no final state to jump to, so they just stop even when completion is
    // asked for. A zero-length tween set to -1 loops counts as one loop and does complete.
    if (!complete || t.EffectiveLoops() < 0) {
        t.killed = true;
        return;
    }
    // A tween completed from inside its own callbacks finishes when its update returns.
    if (t.inUpdate)
        t.completeRequested = true;
    else
        t.CompleteNow();
}

void TweenManager::Kill(uint32_t index, uint32_t generation, bool complete) {
    if (TweenBase* t = Find(index, generation)) KillTween(*t, complete);
}

std::unique_ptr<TweenBase> TweenManager::TakeForSequence(const SequenceHandle& sequence, const TweenHandle& tween) {
    // Indices mean something only within one manager, so a handle from another manager is treated
    // like a missing tween.
    TweenBase* t = tween.manager_ == this ? Find(tween.index_, tween.generation_) : nullptr;
    if (!t) {
        log::Err("Tween", "a sequence was given a tween that does not exist (finished, killed or never made); skipped");
        return nullptr;
    }
    if (tween.index_ == sequence.index_) {
        log::Err("Tween", "a sequence cannot contain itself; skipped");
        return nullptr;
    }
    // The sequence takes over the timing from the beginning, so a tween that has used up part of
    // its delay or read its start values is refused.
    if (t->started || t->delayElapsed > 0 || t->Finished()) {
        log::Err("Tween", "a tween that already played cannot join a sequence; skipped");
        return nullptr;
    }
    Slot& slot = slots_[tween.index_];
    std::unique_ptr<TweenBase> taken = std::move(slot.tween);
    // The index stays in the pending or active list until the next compaction frees it.
    ++slot.generation;
    // The index must not go to freeSlots_ yet. If Add reused it while it still stood in a list, it
    // would be listed twice and its new tween advanced twice per update.
    needsCompact_ = true;
    return taken;
}

int TweenManager::KillTweensOf(const TargetRef& target, bool complete) { return KillTweensOf(target.id, complete); }

// Returns how many tweens were stopped, counting endless ones that were killed without completing.
// Tweens nested in a sequence are not found, because they no longer have a slot of their own.
int TweenManager::KillTweensOf(const void* targetId, bool complete) {
    if (!targetId) return 0;
    int count = 0;
    // Completions may create tweens; only the ones present now are considered.
    for (std::vector<uint32_t>* list : {&active_, &pending_}) {
        const size_t n = list->size();
        for (size_t i = 0; i < n; ++i) {
            TweenBase* t = slots_[(*list)[i]].tween.get();
            if (!t || t->Finished() || !t->hasTarget || t->target.id != targetId) continue;
            KillTween(*t, complete);
            ++count;
        }
    }
    return count;
}

int TweenManager::KillAll(bool complete) {
    int count = 0;
    for (std::vector<uint32_t>* list : {&active_, &pending_}) {
        const size_t n = list->size();
        for (size_t i = 0; i < n; ++i) {
            // Looked up by index at each step, since a completion callback may add tweens and so
            // reallocate both pending_ and slots_.
            TweenBase* t = slots_[(*list)[i]].tween.get();
            if (!t || t->Finished()) continue;
            KillTween(*t, complete);
            ++count;
        }
    }
    return count;
}

// Walks pending_ as well, so a tween counts from the moment it is created. Killed tweens still
// waiting for Compact are left out.
int TweenManager::Count() const {
    int count = 0;
    for (const std::vector<uint32_t>* list : {&active_, &pending_})
        for (uint32_t index : *list)
            if (const TweenBase* t = slots_[index].tween.get(); t && !t->Finished()) ++count;
    return count;
}

int TweenManager::CountFinite() const {
    int count = 0;
    // A zero-length tween set to loop endlessly is included, because its effective loop count is
    // 1.
    for (const std::vector<uint32_t>* list : {&active_, &pending_})
        for (uint32_t index : *list)
            if (const TweenBase* t = slots_[index].tween.get(); t && !t->Finished() && t->EffectiveLoops() >= 0) ++count;
    return count;
}

int TweenManager::CountOf(const void* targetId) const {
    if (!targetId) return 0;
    int count = 0;
    for (const std::vector<uint32_t>* list : {&active_, &pending_})
        for (uint32_t index : *list)
            if (const TweenBase* t = slots_[index].tween.get();
                t && !t->Finished() && t->hasTarget && t->target.id == targetId)
                ++count;
    return count;
}

void TweenManager::Release(uint32_t index) {
    Slot& slot = slots_[index];
    // An empty slot means TakeForSequence already raised the generation, so it is raised here only
    // when a tween is still present.
    if (slot.tween) {
        slot.tween.reset();
        ++slot.generation;
    }
    freeSlots_.push_back(index);
}

void TweenManager::Compact() {
    // Reset before the walk, so that a kill made inside an OnKill callback sets it again and the
    // next update compacts once more.
    needsCompact_ = false;
    // OnKill may create or kill tweens; new ones go to pending_, which is not walked here.
    size_t keep = 0;
    for (size_t i = 0; i < active_.size(); ++i) {
        const uint32_t index = active_[i];
        TweenBase* t = slots_[index].tween.get();
        if (t && !t->Finished()) {
            // Survivors slide forward in their order: with active_ {4, 7, 9} and 7 finished, 9
            // moves to the second place and the list is cut to two.
            active_[keep++] = index;
            continue;
        }
        // Completed and killed tweens both get OnKill, while those marked dead go silently. The
        // callback runs before Release, when the tween is already finished and a kill on its own
        // handle does nothing.
        if (t && !t->dead && t->onKill) {
            auto onKill = std::move(t->onKill);
            onKill();
        }
        Release(index);
    }
    active_.resize(keep);
}

void TweenManager::Update(float scaledDt, float realDt) {
    if (updating_) {
        log::Err("Tween", "TweenManager::Update called from inside a tween callback; ignored");
        return;
    }
    updating_ = true;
    // Tweens made since the last update join here, before the walk. Those made during the walk
    // stay in pending_ until the next call.
    active_.insert(active_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        TweenBase* t = slots_[active_[i]].tween.get();
        if (!t) {  // taken into a sequence
            needsCompact_ = true;
            continue;
        }
        // Tells KillTween that this tween's code is on the call stack, so a completion requested
        // now is only recorded and is carried out below, once Advance has returned.
        t->inUpdate = true;
        t->Advance(scaledDt, realDt);
        t->inUpdate = false;
        if (t->completeRequested) t->CompleteNow();
        // Catches tweens that ended by playing out or losing their target, which do not pass
        // through KillTween.
        if (t->Finished()) needsCompact_ = true;
    }
    if (needsCompact_) Compact();
    // Stays set through Compact, so a Clear called from OnKill is postponed and cannot empty
    // active_ during that walk.
    updating_ = false;
    if (clearRequested_) ClearNow();
}

void TweenManager::Clear() {
    if (!updating_) {
        ClearNow();
        return;
    }
    // Tweens cannot be destroyed here because one of them may be running the callback that called
    // Clear. Marking them dead makes them count as finished and suppresses their OnKill until
    // ClearNow destroys them.
    for (Slot& slot : slots_)
        if (slot.tween) slot.tween->dead = true;
    clearRequested_ = true;
}

// Destroys the tweens without calling OnKill. The slots themselves stay, because their raised
// generations are what keeps old handles from matching later tweens.
void TweenManager::ClearNow() {
    clearRequested_ = false;
    for (uint32_t index = 0; index < slots_.size(); ++index)
        if (slots_[index].tween) {
            slots_[index].tween.reset();
            ++slots_[index].generation;
        }
    freeSlots_.clear();
    // Filled from the highest index down, because Add takes from the back: three slots are pushed
    // as 2, 1, 0 and slot 0 is reused first.
    for (uint32_t index = uint32_t(slots_.size()); index-- > 0;) freeSlots_.push_back(index);
    active_.clear();
    pending_.clear();
    needsCompact_ = false;
}

TweenManager& Tweens() {
    // Never destroyed: nodes freed at exit may still kill their tweens.
    static TweenManager& manager = *new TweenManager;
    return manager;
}

}  // namespace engine
