/*
 * Turns one-line calls into tweens on a node, image, sprite or label. Each starter hands the
 * shared tween manager a target, a lambda that reads the property, a lambda that writes it, the
 * end value and the duration, then returns the manager's handle. No state is kept here, and
 * nothing here stops two tweens from writing the same property. The target is dereferenced at
 * once, so it must not be null.
 */
#include "engine/node_tweens.h"

#include "engine/sprite_renderer.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"

namespace engine {

// Every getter and setter below captures a raw pointer; the tween is bound to the same
// object's life token, so it is killed before it could reach a destroyed target.

TweenHandle DOLocalMove(Node* n, Vec3 to, float seconds) {
    return Tweens().To(
        n->AsTarget(), [n] { return n->LocalPosition(); }, [n](Vec3 v) { n->SetLocalPosition(v); }, to, seconds);
}

// Reads and writes through the world position, so the end value is in scene space whatever the
// parent's transform; DOLocalMove's end value is relative to the parent.
TweenHandle DOMove(Node* n, Vec3 to, float seconds) {
    return Tweens().To(
        n->AsTarget(), [n] { return n->WorldPosition(); }, [n](Vec3 v) { n->SetWorldPosition(v); }, to, seconds);
}

TweenHandle DOLocalMoveX(Node* n, float to, float seconds) {
    return Tweens().To(
        n->AsTarget(), [n] { return n->LocalPosition().x; },
        [n](float x) {
            // The position is read afresh on every write, so only x changes and a DOLocalMoveY
            // running on the same node keeps its y.
            Vec3 p = n->LocalPosition();
            p.x = x;
            n->SetLocalPosition(p);
        },
        to, seconds);
}

TweenHandle DOLocalMoveY(Node* n, float to, float seconds) {
    return Tweens().To(
        n->AsTarget(), [n] { return n->LocalPosition().y; },
        [n](float y) {
            Vec3 p = n->LocalPosition();
            p.y = y;
            n->SetLocalPosition(p);
        },
        to, seconds);
}

// The uniform value goes to z as well: 1.1 becomes (1.1, 1.1, 1.1).
TweenHandle DOScale(Node* n, float to, float seconds) { return DOScale(n, Vec3{to, to, to}, seconds); }

TweenHandle DOScale(Node* n, Vec3 to, float seconds) {
    return Tweens().To(
        n->AsTarget(), [n] { return n->LocalScale(); }, [n](Vec3 v) { n->SetLocalScale(v); }, to, seconds);
}

TweenHandle DOLocalRotate(Node* n, float degrees, float seconds, RotateMode mode) {
    return Tweens().Rotate(
        n->AsTarget(), [n] { return n->LocalRotation(); }, [n](float d) { n->SetLocalRotation(d); }, degrees,
        seconds, mode);
}

// Drives the same local position as the DOLocalMove functions, so a punch started during a move
// competes with it for one value.
TweenHandle DOPunchPosition(Node* n, Vec3 punch, float seconds, int vibrato, float elasticity) {
    return Tweens().Punch(
        n->AsTarget(), [n] { return n->LocalPosition(); }, [n](Vec3 v) { n->SetLocalPosition(v); }, punch, seconds,
        vibrato, elasticity);
}

TweenHandle DOPunchScale(Node* n, Vec3 punch, float seconds, int vibrato, float elasticity) {
    return Tweens().Punch(
        n->AsTarget(), [n] { return n->LocalScale(); }, [n](Vec3 v) { n->SetLocalScale(v); }, punch, seconds,
        vibrato, elasticity);
}

TweenHandle DOPunchRotation(Node* n, float degrees, float seconds, int vibrato, float elasticity) {
    return Tweens().Punch(
        n->AsTarget(), [n] { return n->LocalRotation(); }, [n](float d) { n->SetLocalRotation(d); }, degrees,
        seconds, vibrato, elasticity);
}

TweenHandle DOFade(Image* img, float alpha, float seconds) {
    return Tweens().To(
        img->AsTarget(), [img] { return img->color.a; }, [img](float a) { img->color.a = a; }, alpha, seconds);
}

TweenHandle DOFade(SpriteRenderer* s, float alpha, float seconds) {
    return Tweens().To(
        s->AsTarget(), [s] { return s->GetColor().a; }, [s](float a) { s->SetAlpha(a); }, alpha, seconds);
}

TweenHandle DOFade(TextLabel* t, float alpha, float seconds) {
    return Tweens().To(
        t->AsTarget(), [t] { return t->color.a; }, [t](float a) { t->color.a = a; }, alpha, seconds);
}

// Writes the whole colour, alpha included, so it competes with a DOFade running on the same image.
TweenHandle DOColor(Image* img, Color to, float seconds) {
    return Tweens().To(
        img->AsTarget(), [img] { return img->color; }, [img](Color c) { img->color = c; }, to, seconds);
}

TweenHandle DOColor(SpriteRenderer* s, Color to, float seconds) {
    return Tweens().To(
        s->AsTarget(), [s] { return s->GetColor(); }, [s](Color c) { s->SetColor(c); }, to, seconds);
}

TweenHandle DOFillAmount(Image* img, float to, float seconds) {
    return Tweens().Fill(
        img->AsTarget(), [img] { return img->FillAmount(); }, [img](float f) { img->SetFillAmount(f); }, to,
        seconds);
}

// Fades, colours and fills are bound to the component, not its node, so passing the node does not
// reach them.
int DOKill(const LifeTracked* target, bool complete) { return Tweens().KillTweensOf(target, complete); }

}  // namespace engine
