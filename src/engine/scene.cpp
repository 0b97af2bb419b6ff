/*
 * Groups trees of nodes into scenes and swaps one scene for another at the frame boundary.
 * Destruction and loading are both deferred: a destroyed node stays in its sibling list until a
 * flush frees it, and a load request only fills the pending fields. EndOfFrame carries out both,
 * flushing first and loading after. A load empties and frees the old scene before the new one is
 * built, and leaves the persistent scene alone.
 */
#include "engine/scene.h"

#include <algorithm>

#include "engine/log.h"

namespace engine {

// ---------------------------------------------------------------- Scene

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() { Clear(); }

// The scene owns the node; the returned pointer is borrowed and dies with it.
Node* Scene::CreateRoot(std::string name) {
    auto node = std::make_unique<Node>(std::move(name));
    Node* raw = node.get();
    raw->scene_ = this;
    roots_.push_back(std::move(node));
    return raw;
}

// The path matched at n: n carries the first name and each further name is a child of the
// node before it ("a/b/c": c is a child of b, which is a child of a).
static Node* MatchAt(const Node& n, std::string_view path, bool activeOnly) {
    if (n.IsDestroyed() || (activeOnly && !n.ActiveSelf())) return nullptr;
    auto slash = path.find('/');
    // Without a slash, find gives npos and substr takes the whole path. For "a/b" the slash is at
    // 1, so "a" is compared here and "b" is left for the children.
    if (n.Name() != path.substr(0, slash)) return nullptr;
    if (slash == std::string_view::npos) return const_cast<Node*>(&n);
    // Siblings may share a name, so a failed branch moves on to the next one: with two children
    // "b", of which only the second holds "c", "b/c" is still found.
    for (auto& c : n.Children())
        if (Node* r = MatchAt(*c, path.substr(slash + 1), activeOnly)) return r;
    return nullptr;
}

// Depth first: a node before its descendants; the path may start at any node.
static Node* FindIn(const Node& n, std::string_view path, bool activeOnly) {
    // A skipped node hides its whole subtree from the search, even children that are active
    // themselves.
    if (n.IsDestroyed() || (activeOnly && !n.ActiveSelf())) return nullptr;
    if (Node* r = MatchAt(n, path, activeOnly)) return r;
    for (auto& c : n.Children())
        if (Node* r = FindIn(*c, path, activeOnly)) return r;
    return nullptr;
}

Node* Scene::Find(std::string_view nameOrPath, bool activeOnly) const {
    for (auto& r : roots_)
        if (Node* n = FindIn(*r, nameOrPath, activeOnly)) return n;
    return nullptr;
}

// Hands ownership to the caller, or returns null when the node is not a root here. The node's
// scene pointer is left as it was until AttachRoot sets it.
std::unique_ptr<Node> Scene::DetachRoot(Node* root) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == root; });
    if (it == roots_.end()) return nullptr;
    auto owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

void Scene::AttachRoot(std::unique_ptr<Node> root, int index) {
    root->parent_ = nullptr;
    root->SetSceneRecursive(this);
    // With three roots, index 1 inserts before the second, while -1 or 3 appends.
    if (index < 0 || size_t(index) >= roots_.size())
        roots_.push_back(std::move(root));
    else
        roots_.insert(roots_.begin() + index, std::move(root));
}

// Frees the destroyed nodes of one sibling list, then looks deeper in the survivors.
int Scene::FlushList(std::vector<std::unique_ptr<Node>>& list) {
    int freed = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->IsDestroyed()) {
            // Take it out of the list before OnDestroy runs, so handlers see a consistent tree.
            auto dead = std::move(list[i]);
            list.erase(list.begin() + long(i));
            // The next node has moved into this slot. At i = 0 the unsigned value wraps, and the
            // loop's ++i brings it back to 0.
            --i;
            dead->DestroyNow();
            ++freed;
            continue;
        }
        freed += FlushList(list[i]->children_);
    }
    return freed;
}

int Scene::FlushDestroyed() {
    if (!pendingDestroy_) return 0;
    // Cleared before the walk, so a node marked by a handler during it sets the flag again for the
    // next flush.
    pendingDestroy_ = false;
    return FlushList(roots_);
}

void Scene::Clear() {
    // Index loop: an OnDisable handler may create roots while we walk.
    for (size_t i = 0; i < roots_.size(); ++i)
        if (!roots_[i]->IsDestroyed()) roots_[i]->Destroy();
    // Forces the walk even if nothing was marked since the last flush.
    pendingDestroy_ = true;
    FlushDestroyed();
    // Drops roots that handlers added during the flush and that were never marked.
    roots_.clear();
}

// ---------------------------------------------------------------- SceneManager

SceneManager::SceneManager() : persistent_(std::make_unique<Scene>("DontDestroyOnLoad")) {}

SceneManager::~SceneManager() {
    active_.reset();
    persistent_.reset();
}

void SceneArguments::LogWrongKind(std::string_view asked) const {
    log::Err("Scene", "the scene carried {} where {} was read; it is left unread", kind_.name, asked);
}

void SceneManager::Register(std::string name, Builder builder) { Register(std::move(name), std::move(builder), {}); }

// Registering a name again replaces its earlier entry.
void SceneManager::Register(std::string name, Builder builder, SceneArgumentKind takes) {
    builders_[std::move(name)] = {std::move(builder), takes};
}

bool SceneManager::IsRegistered(std::string_view name) const { return builders_.find(name) != builders_.end(); }

void SceneManager::LoadScene(std::string_view name, SceneArguments arguments) { Queue(name, std::move(arguments), 0); }

void SceneManager::LoadSceneAsync(std::string_view name, SceneArguments arguments) {
    Queue(name, std::move(arguments), 1);
}

void SceneManager::Queue(std::string_view name, SceneArguments arguments, int frames) {
    const auto it = builders_.find(name);
    // Empty arguments suit every scene. An unknown name passes through here and is reported by
    // DoLoad.
    if (it != builders_.end() && !arguments.Empty() && !(arguments.Kind() == it->second.takes)) {
        // A record the scene would not read: its load would quietly play as if nothing was
        // carried. The wrong-arguments scene is loaded bare instead, or, without one, nothing.
        if (wrongArgumentsScene_.empty()) {
            log::Err("Scene", "scene '{}' takes {}, not {}; the load is refused and '{}' stays", name,
                     it->second.takes.name, arguments.Kind().name, ActiveName());
            return;
        }
        log::Err("Scene", "scene '{}' takes {}, not {}; loading '{}' instead", name, it->second.takes.name,
                 arguments.Kind().name, wrongArgumentsScene_);
        name = wrongArgumentsScene_;
        arguments = {};
    }
    // One request is held at a time, so a later one replaces it.
    pending_ = std::string(name);
    pendingArguments_ = std::move(arguments);
    // With 0 the next EndOfFrame loads; with 1 that call only counts down and the one after it
    // loads.
    pendingFrames_ = frames;
}

void SceneManager::DontDestroyOnLoad(Node* root) {
    if (!root || root->Parent()) {
        log::Err("Scene", "DontDestroyOnLoad only works for root nodes");
        return;
    }
    Scene* from = root->GetScene();
    if (from == persistent_.get() || !from) return;
    auto owned = from->DetachRoot(root);
    if (owned) persistent_->AttachRoot(std::move(owned));
}

void SceneManager::ForEachScene(const std::function<void(Scene&)>& fn) {
    fn(*persistent_);
    if (active_) fn(*active_);
}

void SceneManager::Shutdown() {
    pending_.clear();
    pendingArguments_ = {};
    if (active_) active_->Clear();
    active_.reset();
    // Emptied but not freed, so the reference from Persistent() stays valid.
    persistent_->Clear();
}

const std::string& SceneManager::ActiveName() const {
    // Static, so the returned reference outlives the call when no scene is active.
    static const std::string none;
    return active_ ? active_->Name() : none;
}

void SceneManager::EndOfFrame() {
    persistent_->FlushDestroyed();
    if (active_) active_->FlushDestroyed();
    if (pending_.empty()) return;
    if (pendingFrames_ > 0) {
        --pendingFrames_;
        return;
    }
    // The request is taken out before DoLoad, so a load queued by the builder is kept for a later
    // EndOfFrame.
    std::string name = std::move(pending_);
    pending_.clear();
    SceneArguments arguments = std::move(pendingArguments_);
    pendingArguments_ = {};
    DoLoad(name, std::move(arguments));
}

void SceneManager::DoLoad(const std::string& name, SceneArguments arguments) {
    // Looked up before anything is torn down, so an unknown name leaves the active scene intact.
    auto it = builders_.find(name);
    if (it == builders_.end()) {
        log::Err("Scene", "no scene named '{}' is registered; staying in '{}'", name, ActiveName());
        return;
    }
    if (active_) {
        if (beforeSwitch) beforeSwitch();
        // Cleared before the pointer is reset, so handlers still reach the old scene through
        // Active().
        active_->Clear();
        active_.reset();
    }
    active_ = std::make_unique<Scene>(name);
    // Set before the builder runs, so it can already read them.
    active_->arguments_ = std::move(arguments);
    log::Info("Scene", "load {}", name);
    it->second.builder(*active_);
}

}  // namespace engine
