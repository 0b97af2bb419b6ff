#pragma once
// BannerRoom: a node spanning its parent's rectangle that stands on the banner ad. While a
// banner is on screen the node is raised by the banner's height, so the controls placed in it
// against the bottom edge stay clear of the banner; without one it lies flat.
#include <vector>

#include "engine/node.h"

class BannerRoom : public engine::ComponentBase<BannerRoom> {
public:
    /// Gathers the given children of parent, in their order, under a new BannerRoom node put in
    /// the place of the first of them. Names that are not children of parent are skipped.
    static BannerRoom* Wrap(engine::Node* parent, const std::vector<const char*>& childNames);

    /// The banner's height in reference pixels of the canvas this node lies in.
    float BannerHeightReference() const;

    void OnEnable() override { Fit(); }
    void LateUpdate(float) override { Fit(); }

private:
    void Fit();
};
