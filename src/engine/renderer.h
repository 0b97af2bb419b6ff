#pragma once
// Draws the scenes. Each frame it collects every enabled drawable of the active tree (the
// persistent scene first, then the active one), sorts them and draws them:
//   - world drawables (sprites, particle bursts outside any canvas) by (sorting layer, order in
//     layer, world z descending: farther first, smaller z is nearer the viewer, tree order);
//   - every UI drawable under a canvas in its canvas batch, in tree order; a batch is a root
//     canvas or a nested canvas with overrideSorting, and sorts with the world drawables by its
//     canvas's (layer, order).
// Sorting is stable (ties keep tree order) and reuses its buffers: no allocation in steady play.
// Drawing reads the tree and never changes it.
#include <SDL.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/drawable.h"
#include "engine/node.h"

namespace engine {

class Canvas;
class Scene;
class SceneManager;

class Renderer {
public:
    /// One collected drawable with its sort key.
    struct Item {
        const Drawable* drawable = nullptr;  ///< nullptr: a UI node's own place (not drawn)
        const Node* node = nullptr;
        int layer = 0;
        int order = 0;
        float z = 0;             ///< world z of world drawables; 0 inside canvases
        uint32_t batchSeq = 0;   ///< tree order of the batch (the drawable itself in the world)
        uint32_t seq = 0;        ///< tree order of the drawable
        int32_t batch = -1;      ///< index into the canvas batches; -1 in the world
        int32_t clip = -1;       ///< index into the clip rectangles of masks; -1 unclipped
    };

    Renderer() = default;
    /// A renderer drawing into an SDL renderer (see Window::GetRenderer).
    explicit Renderer(SDL_Renderer* target) : target_(target) {}
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void SetTarget(SDL_Renderer* target) { target_ = target; }
    /// The surface the target draws into, when it draws into memory (headless): screenshots
    /// read it directly.
    void SetFrameSurface(SDL_Surface* frame) { frame_ = frame; }
    SDL_Renderer* Target() const { return target_; }

    /// Gathers and sorts the drawables of every scene, persistent first.
    void Collect(SceneManager& scenes);
    /// Gathers and sorts the drawables of the given scenes, in that order.
    void Collect(std::span<Scene* const> scenes);
    /// Clears the frame to the main camera's background and draws what was collected.
    void DrawCollected();
    /// Draws what was collected inside the given window rectangles only, each cleared to the
    /// background first; the rest of the frame is left as it is. Needs LookSignature first.
    void DrawCollected(std::span<const SDL_Rect> region);
    /// Collect, then DrawCollected. The caller presents the frame (Window::Present).
    void Draw(SceneManager& scenes);
    /// A digest of what the last collection shows: every drawable's look with its place on the
    /// screen and its clip, the camera and the screen's size. Two collections with the same
    /// digest draw the same picture, so a loop presents a frame only when it changed.
    /// With measure, also finds where each drawable draws, for ChangedRegions (only a frame
    /// that is kept and drawn in parts needs that).
    uint64_t LookSignature(bool measure = true);
    /// The window rectangles where the last collection (after LookSignature) looks different
    /// from the one marked shown, so that only they need drawing over the shown frame. False
    /// when the whole frame must be drawn: nothing shown yet, a drawable came, went or changed
    /// place in the drawing order, the camera or the screen changed, or most of it changed.
    /// A change under something drawn opaque over it shows nowhere: true with no rectangle.
    bool ChangedRegions(std::vector<SDL_Rect>& out) const;
    /// The last collection is what the frame now shows.
    void MarkShown();
    /// Forgets the frame shown: the next ChangedRegions asks for the whole frame.
    void ForgetShown() { shownValid_ = false; }
    /// Drops the last collection, so that picking collects anew (after drawing a scene that is
    /// about to be destroyed).
    void ForgetCollection() { collectedFrame_ = UINT64_MAX; }

    /// Drawing rank of a node in the last collection: higher draws later (on top); -1 when the
    /// node drew nothing. Every node under a canvas has a rank (drawn or not), taken at its place
    /// in tree order; a world node has one only when it has a drawable.
    int DrawRank(const Node* node) const;
    /// The highest rank among a world node's own drawables and its descendants'; -1 for none.
    int SubtreeRank(const Node* node) const;

    // --- picking, for the input's PickResolver and the automation driver

    /// The scenes collected lazily for picking when no collection was made this frame.
    void SetScenes(SceneManager* scenes) { scenes_ = scenes; }
    /// Touch ranking: UI above world; among UI the later drawn wins; among world nodes the
    /// smaller z (nearer the viewer) wins, then the one whose pictures draw on top. Collects
    /// (without drawing) once per frame when needed.
    void PickRank(const Node& node, int64_t& rankHigh, int64_t& rankLow);
    /// Reference pixels (origin top left) to the space of the node's tree: world units through
    /// the main camera, or the canvas tree's space under a canvas.
    static bool ScreenToSpace(const Node& node, Vec2 screenRef, Vec2& spacePoint);
    /// The centre of a node's rectangle (its origin for world nodes) in reference pixels.
    static bool NodeToReference(const Node& node, Vec2& screenRef);
    /// The sorted drawables of the last collection, bottom first.
    const std::vector<Item>& Items() const { return items_; }

    /// Writes the current frame (after DrawCollected, before presenting) as a PNG (SaveFramePng).
    bool SavePng(const std::string& path, std::string* error = nullptr) const;
    /// Reads one pixel of the current frame (window pixels); tests.
    SDL_Color ReadPixel(int x, int y) const;

private:
    /// What one collected item shows.
    struct Look {
        const Drawable* drawable = nullptr;  ///< nullptr for a UI node's own place
        uint64_t digest = 0;                 ///< the drawable, its transform, clip and look
        SDL_Rect bounds{0, 0, 0, 0};         ///< window pixels it may touch; empty: none
        SDL_Rect shows{0, 0, 0, 0};          ///< within them, where it may show anything
        SDL_Rect opaque{0, 0, 0, 0};         ///< window pixels it paints opaque; empty: none
    };
    /// Adds to out the parts of r that no drawable after index paints over opaque.
    void AddVisibleParts(const SDL_Rect& r, size_t index, std::vector<SDL_Rect>& out) const;
    /// True when some of r is not painted over opaque by a drawable after index.
    bool PartlyVisible(const SDL_Rect& r, size_t index) const;
    struct Batch {
        const Canvas* root = nullptr;
    };
    void Begin();
    void VisitRoot(Node* root);
    void Visit(const Node* node, int32_t batch, int batchLayer, int batchOrder, uint32_t batchSeq, int32_t clip);
    int32_t PushClip(const Node* node, int32_t batch, int32_t outer);
    void Finish();
    DrawContext MakeContext() const;
    /// Draws the drawables, all of them or those touching region, clipped to it.
    void DrawItems(const SDL_Rect* region);
    static constexpr int kBoundsMargin = 2;
    static constexpr size_t kMaxRegions = 6;
    /// Past this share of the screen changed, the whole frame is drawn.
    static constexpr double kMostOfTheScreen = 0.6;

    SDL_Renderer* target_ = nullptr;
    SDL_Surface* frame_ = nullptr;
    SceneManager* scenes_ = nullptr;
    uint64_t collectedFrame_ = UINT64_MAX;
    std::vector<std::pair<const Node*, int>> subtree_;
    std::vector<Item> items_;
    std::vector<Batch> batches_;
    std::vector<SDL_Rect> clips_;  // window pixels, one per mask met in the collection
    std::vector<std::pair<const Node*, int>> ranks_;
    uint32_t seq_ = 0;
    std::vector<Look> looks_;  // parallel to items_, made by LookSignature
    std::vector<Look> shown_;
    mutable std::vector<SDL_Rect> pieces_, cut_, seen_;  // scratch of AddVisibleParts
    uint64_t frameDigest_ = 0;  // the camera and the screen
    uint64_t shownFrameDigest_ = 0;
    bool shownValid_ = false;
    mutable std::vector<SDL_Vertex> vertices_;
    mutable std::vector<int> indices_;
};

}  // namespace engine
