#pragma once
// Tween shortcuts for nodes and pictures, bound to their target so they die with it:
// DOLocalMove(node, to, seconds), DOScale(node, 1.1f, 0.1f).SetEase(Ease::Linear), ...
#include "engine/node.h"
#include "engine/tween_manager.h"

namespace engine {

class Image;
class SpriteRenderer;
class TextLabel;

/// Local position to `to` over seconds.
TweenHandle DOLocalMove(Node* node, Vec3 to, float seconds);
/// World position to `to` over seconds.
TweenHandle DOMove(Node* node, Vec3 to, float seconds);
/// Local x or y alone.
TweenHandle DOLocalMoveX(Node* node, float to, float seconds);
TweenHandle DOLocalMoveY(Node* node, float to, float seconds);
/// Local scale to `to` (uniform or per axis) over seconds.
TweenHandle DOScale(Node* node, float to, float seconds);
TweenHandle DOScale(Node* node, Vec3 to, float seconds);
/// Local rotation about z to `degrees` over seconds.
TweenHandle DOLocalRotate(Node* node, float degrees, float seconds, RotateMode mode = RotateMode::Fast);
/// Punches of the local position, scale and rotation (degrees).
TweenHandle DOPunchPosition(Node* node, Vec3 punch, float seconds, int vibrato = 10, float elasticity = 1);
TweenHandle DOPunchScale(Node* node, Vec3 punch, float seconds, int vibrato = 10, float elasticity = 1);
TweenHandle DOPunchRotation(Node* node, float degrees, float seconds, int vibrato = 10, float elasticity = 1);
/// Alpha of a picture or text to `alpha` over seconds.
TweenHandle DOFade(Image* image, float alpha, float seconds);
TweenHandle DOFade(SpriteRenderer* sprite, float alpha, float seconds);
TweenHandle DOFade(TextLabel* label, float alpha, float seconds);
/// Colour of a picture over seconds.
TweenHandle DOColor(Image* image, Color to, float seconds);
TweenHandle DOColor(SpriteRenderer* sprite, Color to, float seconds);
/// Fill amount of a picture (clamped to [0, 1]) over seconds.
TweenHandle DOFillAmount(Image* image, float to, float seconds);
/// Kills the tweens bound to a node or component.
int DOKill(const LifeTracked* target, bool complete = false);

}  // namespace engine
