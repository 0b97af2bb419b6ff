#pragma once
// Scenes: a named set of root nodes, built by a registered function. Loading a scene
// replaces the active one at the end of the frame (or on a later frame when asynchronous);
// nodes moved to the persistent scene survive loads.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/node.h"
#include "engine/scene_arguments.h"

namespace engine {

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    /// What the load of this scene carried (empty when it carried nothing); always of the kind
    /// the scene was registered with.
    const SceneArguments& Arguments() const { return arguments_; }
    /// Creates a root node at the end of the root list.
    Node* CreateRoot(std::string name);
    size_t RootCount() const { return roots_.size(); }
    Node* Root(size_t i) const { return roots_[i].get(); }
    const std::vector<std::unique_ptr<Node>>& Roots() const { return roots_; }
    /// First active node (depth first) matching a name or a path "a/b".
    Node* Find(std::string_view nameOrPath, bool activeOnly = true) const;

    /// Frees every node marked destroyed (end of frame). Returns how many were freed.
    int FlushDestroyed();
    /// Destroys every root now (used when the scene is unloaded).
    void Clear();

private:
    friend class Node;
    friend class SceneManager;
    std::unique_ptr<Node> DetachRoot(Node* root);
    void AttachRoot(std::unique_ptr<Node> root, int index = -1);
    static int FlushList(std::vector<std::unique_ptr<Node>>& list);
    void NoteDestroyed(Node* node) { pendingDestroy_ = true; (void)node; }

    std::string name_;
    SceneArguments arguments_;
    std::vector<std::unique_ptr<Node>> roots_;
    bool pendingDestroy_ = false;
};

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    SceneManager();
    ~SceneManager();

    /// Registers a scene by name; it takes no arguments.
    void Register(std::string name, Builder builder);
    /// Registers a scene that may carry a record of type Args (or nothing).
    template <SceneArgument Args>
    void Register(std::string name, Builder builder) {
        Register(std::move(name), std::move(builder), SceneArgumentKind::Of<Args>());
    }
    bool IsRegistered(std::string_view name) const;
    /// The scene loaded instead when a load carries a kind of record its scene does not take
    /// (the game's menu). Unset, such a load is refused and the active scene stays.
    void SetWrongArgumentsScene(std::string name) { wrongArgumentsScene_ = std::move(name); }
    /// Loads the scene at the end of this frame; the new scene carries the arguments. Arguments
    /// of a kind the scene does not take are an error: one log line, and the wrong-arguments
    /// scene is loaded without them.
    void LoadScene(std::string_view name, SceneArguments arguments = {});
    /// Loads the scene on a later frame (the loading happens over the next frame boundary).
    void LoadSceneAsync(std::string_view name, SceneArguments arguments = {});
    /// The scene being played (nullptr before the first load).
    Scene* Active() const { return active_.get(); }
    /// The scene whose nodes survive loads.
    Scene& Persistent() { return *persistent_; }
    /// Moves a root node into the persistent scene.
    void DontDestroyOnLoad(Node* root);
    /// Every scene in drawing and update order: persistent first, then the active one.
    void ForEachScene(const std::function<void(Scene&)>& fn);
    /// Deferred destruction and pending loads; called by the app at the end of each frame.
    void EndOfFrame();
    /// True when a load is pending.
    bool IsLoading() const { return !pending_.empty(); }
    /// Destroys every scene, the persistent one included (app shutdown).
    void Shutdown();
    /// Name of the scene last loaded.
    const std::string& ActiveName() const;

    /// Called when a loaded scene is about to replace the active one, before the active one
    /// is destroyed (the render hooks keep its last picture for the fade).
    std::function<void()> beforeSwitch;

private:
    struct Entry {
        Builder builder;
        SceneArgumentKind takes;
    };
    void Register(std::string name, Builder builder, SceneArgumentKind takes);
    void Queue(std::string_view name, SceneArguments arguments, int frames);
    void DoLoad(const std::string& name, SceneArguments arguments);

    std::map<std::string, Entry, std::less<>> builders_;
    std::string wrongArgumentsScene_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> active_;
    std::string pending_;
    SceneArguments pendingArguments_;
    int pendingFrames_ = 0;
};

}  // namespace engine
