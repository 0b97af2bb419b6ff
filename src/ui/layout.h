#pragma once
// Screens and popups as data: a layout file ("Layout/<name>.json" under the assets) describes a
// tree of nodes with their names, pictures, texts, anchors, sizes, sorting and the views'
// animation descriptions; BuildLayout makes the nodes, and the screen's code finds them by name
// and binds what they do.
//
//   Layout layout = BuildLayout(scene, "Layout/play");         // the file's roots become scene roots
//   gpm->btnPause = layout.Get<FKUIButton>("btnPause");
//   Layout panel = BuildLayout(popupRoot, "Layout/win_popup");  // or children of a node
//
// The file is validated while it is built. A missing picture, a duplicate name among siblings,
// an unknown field, a value of the wrong type or a number outside its sane range gives one log
// line naming the file and the node's path, and the node is still made: a missing picture draws
// as a magenta placeholder so that it is seen. A file that cannot be read or parsed builds a
// single placeholder node. Find never returns null: a name the layout lacks is logged and
// answered with an inactive stand-in node.
//
// A screen declares the nodes its code binds and builds its layout with them:
//
//   constexpr std::string_view kBinds[] = {"GamePlayManager", "btnPause", "btnUndo/lock"};
//   Layout layout = BuildLayout(scene, "Layout/play", kBinds);
//   if (!layout.Usable()) return;   // the damaged-files screen takes the scene's place
//
// Such a layout is unusable when the file cannot be read, holds anything the builder refuses
// (a missing picture aside: it only draws magenta), or lacks a declared node; the file is then
// listed for TakeDamagedLayouts. Binding a name that was not declared is logged.
//
// The format is documented in docs/layouts.md.
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "engine/node.h"

namespace engine {
class Scene;
}

/// The names and paths of the nodes a screen's code binds in its layout.
using BoundNodes = std::span<const std::string_view>;

class Layout {
public:
    Layout() = default;

    /// The layout's file, as given ("Layout/play").
    const std::string& File() const { return file_; }
    /// The file as log lines and the damaged-files screen name it ("Layout/play.json").
    const std::string& ShownName() const { return shown_; }
    /// False when the file was damaged: unreadable, refused by the builder, or lacking a node
    /// its screen declared. An unusable layout is not bound.
    bool Usable() const { return fault_.empty(); }
    /// The first damage found (a log line), empty when usable.
    const std::string& Fault() const { return fault_; }
    /// The nodes made for the file's top-level entries, in file order.
    const std::vector<engine::Node*>& Roots() const { return roots_; }
    /// The first top-level node (a placeholder when the file was unusable).
    engine::Node* Root() const;

    /// The node of a name, or of a path of names ("btnUndo/lock": the child "lock" of the node
    /// "btnUndo"). The first name must be unique in the file. Never null: a missing node is logged and
    /// answered with an inactive stand-in.
    engine::Node* Find(std::string_view nameOrPath) const;
    /// True when the layout has a node of that name or path.
    bool Has(std::string_view nameOrPath) const;
    /// A component of a found node, added when the layout's node lacks it (and logged), so
    /// binding code always gets one.
    template <class T>
    T* Get(std::string_view nameOrPath) const {
        engine::Node* n = Find(nameOrPath);
        if (T* t = n->GetComponent<T>()) return t;
        ReportMissingComponent(nameOrPath, typeid(T).name());
        return n->AddComponent<T>();
    }

    /// Problems found while building (each was logged once).
    const std::vector<std::string>& Problems() const { return problems_; }

private:
    friend class LayoutBuilder;
    engine::Node* FindQuiet(std::string_view nameOrPath) const;
    void ReportMissingComponent(std::string_view nameOrPath, const char* type) const;
    void CheckBinding(std::string_view nameOrPath) const;

    std::string file_;
    std::string shown_;
    std::string fault_;
    bool declared_ = false;  // the screen declared what it binds
    std::set<std::string, std::less<>> bound_;
    std::vector<engine::Node*> roots_;
    std::multimap<std::string, engine::WeakRef<engine::Node>, std::less<>> byName_;
    std::vector<std::string> problems_;
    mutable engine::WeakRef<engine::Node> standIns_;  // parent of the stand-ins
};

/// Builds the layout file at a resource path as new roots of a scene.
Layout BuildLayout(engine::Scene& scene, std::string_view file);
/// The same, checked against the nodes the screen's code binds.
Layout BuildLayout(engine::Scene& scene, std::string_view file, BoundNodes bound);
/// Builds the layout file at a resource path under a parent node.
Layout BuildLayout(engine::Node* parent, std::string_view file);
/// The same, checked against the nodes the code binds.
Layout BuildLayout(engine::Node* parent, std::string_view file, BoundNodes bound);
/// Builds the layout file at a resource path under a parent, or as scene roots when parent is
/// null; bound, when given, lists the nodes the code binds.
Layout BuildLayoutFromFile(engine::Node* parent, engine::Scene* scene, std::string_view file,
                           const BoundNodes* bound = nullptr);
/// Builds a layout from JSON text (tests, tools); `file` names it in log lines.
Layout BuildLayoutFromText(engine::Node* parent, engine::Scene* scene, std::string_view text, std::string_view file,
                           const BoundNodes* bound = nullptr);

/// The layout files found damaged since the last call, each once, oldest first. A scene's build
/// asks when it is done (see ui/damaged_files_screen.h).
std::vector<std::string> TakeDamagedLayouts();

/// The pictures a layout file's active nodes show ("image" and "sprite"), each once, in file
/// order, without building anything: what its first frame reads (the splash's, read ahead while
/// the window opens). Empty when the file cannot be read or parsed; its build then reports why.
std::vector<std::string> LayoutPictures(std::string_view file);
