#include "ui/layout.h"

#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/blocker.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/file_read.h"
#include "engine/input.h"
#include "engine/json_limits.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scene.h"
#include "engine/slider.h"
#include "engine/sprite_renderer.h"
#include "engine/text_label.h"
#include "engine/ui_image.h"
#include "ui/back_light_rotate_effect.h"
#include "ui/fk_ui_button.h"
#include "ui/fk_ui_view.h"
#include "ui/icon_button_effect.h"
#include "ui/screen_fitting.h"
#include "ui/toast_room.h"

using nlohmann::json;

namespace {

constexpr std::string_view kTag = "Layout";
// Used by a text given as a plain string, and by a text object without a valid 'font'.
constexpr const char* kDefaultFont = "Font/Comfortaa-Bold";
// Layouts are a few levels deep; anything deeper than this is damage, not a layout.
constexpr int kMaxDepth = 64;
// A layout is a few kilobytes; a file far larger is not one.
constexpr std::size_t kMaxFileBytes = 4u << 20;
// A damaged file may hold thousands of faults: the first few are logged, then their count.
constexpr int kMaxLoggedProblems = 5;

// What a number of a field may be: far beyond any real layout, yet small enough that a position, a
// size or a count made from it stays finite and fits its type (1e308 would be an infinite float
// and an undefined integer).
struct Range {
    // Both ends are allowed values: InRange compares with >= and <=.
    double lo, hi;
};
// Also what RangeOf falls back to, so 'pos' and a slider's 'from' and 'to' come under it.
constexpr Range kCoordinates{-100000, 100000};
// The limits depend on the field's name alone, not on the object it stands in. A field whose name
// means something else elsewhere has to pass its own range to Read, as the font size does. Bool
// and string fields get a range too, but Read does not look at it.
Range RangeOf(std::string_view key) {
    if (key == "size") return {0, 100000};
    if (key == "anchor" || key == "pivot") return {-10, 10};
    if (key == "scale") return {-1000, 1000};
    if (key == "rotation") return {-36000, 36000};
    if (key == "fillAmount" || key == "value") return {0, 1};
    if (key == "fillOrigin") return {0, 3};
    if (key == "order") return {-100000, 100000};
    return kCoordinates;
}
// Passed by hand for the 'size' of a text, since RangeOf("size") answers for the extent of a node
// or sprite.
constexpr Range kFontSize{1, 1000};
constexpr Range kColor{0, 1};

// Whole and fractional JSON numbers both pass; true and false do not count as numbers.
bool IsNumber(const json& j) { return j.is_number() && std::isfinite(j.get<double>()); }
// The number check comes first because get<double>() throws on a string or an array.
bool InRange(const json& j, Range r) {
    if (!IsNumber(j)) return false;
    const double v = j.get<double>();
    return v >= r.lo && v <= r.hi;
}

// One list for the whole program, created at first use. It is handed out by reference so that a
// build can append to it and TakeDamagedLayouts can empty it.
std::vector<std::string>& DamagedFiles() {
    static std::vector<std::string> files;
    return files;
}

}  // namespace

// Builds one file's nodes; collects problems as it goes.
class LayoutBuilder {
public:
    // The layout is held by reference and filled during the build, so it must outlive the builder.
    // The scene is used just for nodes without a parent; one of the two must be given.
    LayoutBuilder(Layout& layout, engine::Scene* scene) : layout_(layout), scene_(scene) {}

    // Builds the root entries under parent, or as roots of the scene when parent is null. However
    // bad the document is, the layout ends with at least one root.
    void Build(engine::Node* parent, const json& doc) {
        const json* roots = nullptr;
        // A document that is not an object, such as a bare array, leaves roots null and gets the
        // missing-roots message below.
        if (doc.is_object()) {
            // 'about' is let through unread, so a file can carry a note; nodes accept it too.
            for (auto it = doc.begin(); it != doc.end(); ++it)
                if (it.key() != "roots" && it.key() != "about") Problem("", fmt::format("unknown field '{}'", it.key()));
            // The contains test is needed: operator[] on a const json object is undefined for a
            // key that is not there.
            if (doc.contains("roots")) roots = &doc["roots"];
        }
        if (!roots || !roots->is_array() || roots->empty()) {
            Problem("", "the file needs a non-empty array 'roots'");
            MakePlaceholderRoot(parent);
            return;
        }
        // Holds the root names of this file; children that parent already had are not compared.
        std::set<std::string> names;
        for (const json& entry : *roots) {
            engine::Node* n = BuildNode(parent, entry, "", names);
            // BuildNode gives null for an entry that is not an object; that entry has been
            // reported and is skipped.
            if (n) layout_.roots_.push_back(n);
        }
        if (layout_.roots_.empty()) MakePlaceholderRoot(parent);
    }

    // Reads, builds and checks one layout; shown names the file in log lines.
    static Layout BuildChecked(engine::Node* parent, engine::Scene* scene, const std::optional<std::string_view>& text,
                               std::string_view file, std::string shown, const std::string& readError,
                               const BoundNodes* bound) {
        // A text without a value means the file could not be read, and readError then says why.
        Layout layout;
        layout.file_ = std::string(file);
        layout.shown_ = std::move(shown);
        // The builder writes straight into the local layout, which is returned once Finish has
        // run.
        LayoutBuilder builder(layout, scene);
        json doc;
        std::string error = readError;
        // Bounded nesting: building recurses once per level of children.
        if (!text || !engine::ParseJsonLimited(*text, doc, error, kMaxDepth)) {
            // The parser quotes what it last read, which can be the whole damaged line.
            constexpr size_t kMaxErrorChars = 160;
            // A 500-character message is cut to its first 160 characters plus "...".
            if (error.size() > kMaxErrorChars) error = error.substr(0, kMaxErrorChars) + "...";
            // A parse error is wrapped here; a read error comes already worded, which gives a line
            // like "Layout/play.json: missing".
            builder.Problem("", text ? fmt::format("cannot be read ({})", error) : error);
            builder.MakePlaceholderRoot(parent);
            // Passing false skips the search for the declared nodes: with nothing but a
            // placeholder built, they would all be reported missing on top of the real cause.
            builder.Finish(bound, false);
        } else {
            builder.Build(parent, doc);
            builder.Finish(bound, true);
        }
        return layout;
    }

    // Puts up a magenta box so that the failure is visible on screen and Root() has a node to
    // return. The box is not entered in byName_, so no lookup finds it by name.
    void MakePlaceholderRoot(engine::Node* parent) {
        engine::Node* n = NewNode(parent, "LayoutPlaceholder");
        n->SetSize({400, 120});
        auto* img = n->AddComponent<engine::Image>();
        img->color = engine::Color{1, 0, 1, 1};
        // The box takes no touches.
        img->raycastTarget = false;
        layout_.roots_.push_back(n);
    }

    // A problem of the file: logged (the first few of a file), kept, and unless it is only a
    // missing picture it makes the layout unusable.
    void Problem(const std::string& path, const std::string& what, bool damage = true) {
        // Without a path the line speaks of the whole file; with one it reads like
        // "Layout/play.json: node 'panel/title': unknown align 'middle'".
        std::string line = path.empty() ? fmt::format("{}: {}", layout_.shown_, what)
                                        : fmt::format("{}: node '{}': {}", layout_.shown_, path, what);
        // The size is taken before this problem is added, so counts 0 to 4 are logged: the first
        // five.
        if (int(layout_.problems_.size()) < kMaxLoggedProblems) engine::log::Err(kTag, "{}", line);
        // Keeps the first damaging line. A missing picture reported earlier does not take its
        // place.
        if (damage && layout_.fault_.empty()) layout_.fault_ = line;
        // The move comes last because the log and fault_ still read the line above.
        layout_.problems_.push_back(std::move(line));
    }

    // Ends the build: the declared nodes are looked for, the faults beyond the logged ones counted.
    void Finish(const BoundNodes* bound, bool readable) {
        // Without a list of declared nodes declared_ is not set here, and CheckBinding has nothing
        // to compare with.
        if (bound) {
            layout_.declared_ = true;
            for (std::string_view name : *bound) {
                // Recorded even when the node is missing, so that a later Find of it is not also
                // reported as undeclared.
                layout_.bound_.emplace(name);
                if (readable && !layout_.FindQuiet(name))
                    Problem("", fmt::format("no node '{}', which the screen's code binds", name));
            }
        }
        // Counted after the declared nodes were checked, since those add problems too: 12 problems
        // mean 5 logged and "7 more problems".
        const int unlogged = int(layout_.problems_.size()) - kMaxLoggedProblems;
        if (unlogged > 0) engine::log::Err(kTag, "{}: {} more problems", layout_.shown_, unlogged);
    }

private:

    // With a parent the scene is not touched, so it may be null then.
    engine::Node* NewNode(engine::Node* parent, const std::string& name) {
        if (parent) return parent->AddChild(name);
        return scene_->CreateRoot(name);
    }

    // Returns true just when out was written. An absent key gives false silently, a bad one gives
    // false with a problem, and either way out keeps what the caller put there.
    bool ReadVec2(const json& node, const char* key, const std::string& path, engine::Vec2& out) {
        auto it = node.find(key);
        if (it == node.end()) return false;
        // Shape and type are checked before the range, so the message tells a wrong type from a
        // number out of bounds.
        if (!it->is_array() || it->size() != 2 || !IsNumber((*it)[0]) || !IsNumber((*it)[1])) {
            Problem(path, fmt::format("'{}' must be two numbers", key));
            return false;
        }
        const Range r = RangeOf(key);
        // Both numbers share one range: a 'size' of [-5, 10] is refused whole, not clamped.
        if (!InRange((*it)[0], r) || !InRange((*it)[1], r)) {
            Problem(path, fmt::format("'{}' must be two numbers from {} to {}", key, r.lo, r.hi));
            return false;
        }
        out = {(*it)[0].get<float>(), (*it)[1].get<float>()};
        return true;
    }

    // Takes the colour value itself; the callers have already found the key.
    bool ReadColor(const json& j, const std::string& path, engine::Color& out) {
        if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
            Problem(path, "'color' must be three or four numbers from 0 to 1");
            return false;
        }
        // Alpha starts at 1, so [1, 0, 0] reads as opaque red.
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!InRange(j[i], kColor)) {
                Problem(path, "'color' must be three or four numbers from 0 to 1");
                return false;
            }
            c[i] = j[i].get<float>();
        }
        // Set once all the components have passed, so a bad one leaves no half-read colour behind.
        out = engine::Color{c[0], c[1], c[2], c[3]};
        return true;
    }

    // Reads a field under the range that belongs to its name.
    template <class T>
    bool Read(const json& obj, const char* key, const std::string& path, T& out) {
        return Read(obj, key, path, out, RangeOf(key));
    }
    // Reads one bool, string or number. True means out holds the file's value; on an absent or bad
    // field out keeps the caller's default. Callers can therefore reuse one variable for several
    // fields, as long as they act on it just when the result is true.
    template <class T>
    bool Read(const json& obj, const char* key, const std::string& path, T& out, Range range) {
        auto it = obj.find(key);
        if (it == obj.end()) return false;
        // A value that is not a number passes this step and gets the wrong-type message below
        // instead of a range message.
        if constexpr (!std::is_same_v<T, bool> && !std::is_same_v<T, std::string>) {
            if (IsNumber(*it) && !InRange(*it, range)) {
                Problem(path, fmt::format("'{}' must be from {} to {}", key, range.lo, range.hi));
                return false;
            }
        }
        // The type checks throw so that they end in the same handler, with the same message, as a
        // conversion error from the JSON library.
        try {
            if constexpr (std::is_same_v<T, bool>) {
                if (!it->is_boolean()) throw std::invalid_argument("type");
            } else if constexpr (std::is_same_v<T, std::string>) {
                if (!it->is_string()) throw std::invalid_argument("type");
            } else {
                // Needed because the library's own conversion would take true as the number 1.
                if (!IsNumber(*it)) throw std::invalid_argument("type");
            }
            // A fraction read into an int is cut: an 'order' of 2.7 becomes 2. The range check
            // above has made sure the number fits the type.
            out = it->get<T>();
            return true;
        } catch (const std::exception&) {
            Problem(path, fmt::format("'{}' has the wrong type", key));
            return false;
        }
    }

    // Reports fields the builder does not read, so a misspelt "colour" shows up instead of being
    // ignored. Such a problem counts as damage, so a new field must be added to its caller's list
    // as well as read. The json must be an object, which the callers check first; where is a
    // suffix such as " in 'image'".
    void CheckFields(const json& obj, std::initializer_list<std::string_view> known, const std::string& path,
                     std::string_view where) {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool ok = false;
            for (auto k : known) ok = ok || it.key() == k;
            if (!ok) Problem(path, fmt::format("unknown field '{}'{}", it.key(), where));
        }
    }

    void LoadPicture(engine::Image* img, const std::string& picture, const std::string& path) {
        // An image without a picture is allowed, for a plain coloured box.
        if (picture.empty()) return;
        if (!engine::Resources().FindFile(picture, {".png", ".jpg"})) {
            // Passing false logs the problem without making the layout unusable.
            Problem(path, fmt::format("missing picture '{}'", picture), false);
            img->color = engine::Color{1, 0, 1, 1};  // the placeholder is seen, not hidden
            return;
        }
        img->SetTexture(picture);
    }

    // Takes either a picture path or an object with more settings. sized tells whether the node
    // gave its own valid 'size'; if not, the image takes the size of its picture.
    void BuildImage(engine::Node* n, const json& j, const std::string& path, bool sized) {
        auto* img = n->AddComponent<engine::Image>();
        // Images let touches through unless the object form says "touch": true.
        img->raycastTarget = false;
        if (j.is_string()) {
            LoadPicture(img, j.get<std::string>(), path);
            if (!sized) img->SetNativeSize();
            return;
        }
        if (!j.is_object()) {
            Problem(path, "'image' must be a picture path or an object");
            return;
        }
        CheckFields(j, {"picture", "color", "fill", "fillOrigin", "fillAmount", "fillClockwise", "touch",
                        "preserveAspect"},
                    path, " in 'image'");
        std::string picture;
        // The result can be ignored: with no 'picture' the string stays empty and LoadPicture does
        // nothing.
        Read(j, "picture", path, picture);
        LoadPicture(img, picture, path);
        if (auto c = j.find("color"); c != j.end()) {
            engine::Color color;
            if (ReadColor(*c, path, color)) img->color = color;
        }
        std::string fill;
        if (Read(j, "fill", path, fill)) {
            if (fill == "horizontal") img->fillMethod = engine::Image::FillMethod::Horizontal;
            else if (fill == "vertical") img->fillMethod = engine::Image::FillMethod::Vertical;
            else if (fill == "radial360") img->fillMethod = engine::Image::FillMethod::Radial360;
            else Problem(path, fmt::format("unknown fill '{}'", fill));
        }
        // The starting values here and below are not applied: a setter runs just when its field
        // was read, so an absent field leaves the image's own default.
        int origin = 0;
        if (Read(j, "fillOrigin", path, origin)) img->fillOrigin = origin;
        float amount = 1;
        if (Read(j, "fillAmount", path, amount)) img->SetFillAmount(amount);
        // One flag serves three fields, because Read leaves it alone whenever it returns false.
        bool flag = false;
        if (Read(j, "fillClockwise", path, flag)) img->fillClockwise = flag;
        if (Read(j, "preserveAspect", path, flag)) img->preserveAspect = flag;
        if (Read(j, "touch", path, flag)) img->raycastTarget = flag;
        // A coloured box without a picture has no native size to take.
        if (!sized && !picture.empty()) img->SetNativeSize();
    }

    // Takes either the text itself or an object with the text and its style.
    void BuildText(engine::Node* n, const json& j, const std::string& path) {
        if (j.is_string()) {
            auto* t = n->AddComponent<engine::TextLabel>(j.get<std::string>());
            t->SetFont(kDefaultFont);
            return;
        }
        if (!j.is_object()) {
            Problem(path, "'text' must be a string or an object");
            return;
        }
        CheckFields(j, {"text", "font", "size", "color", "wrap", "align", "valign"}, path, " in 'text'");
        std::string text;
        Read(j, "text", path, text);
        auto* t = n->AddComponent<engine::TextLabel>(text);
        // Stays in force when 'font' is absent or has the wrong type.
        std::string font = kDefaultFont;
        Read(j, "font", path, font);
        t->SetFont(font);
        int size = 0;
        // One number from 1 to 1000 here, unlike the 'size' pair of a node or sprite.
        if (Read(j, "size", path, size, kFontSize)) t->SetFontSize(size);
        if (auto c = j.find("color"); c != j.end()) {
            engine::Color color;
            if (ReadColor(*c, path, color)) t->color = color;
        }
        bool wrap = false;
        if (Read(j, "wrap", path, wrap)) t->SetWrap(wrap);
        std::string align;
        if (Read(j, "align", path, align)) {
            // "center" is accepted but sets nothing, so the label keeps its own default; "middle"
            // is treated the same way below.
            if (align == "left") t->hAlign = engine::TextLabel::HAlign::Left;
            else if (align == "right") t->hAlign = engine::TextLabel::HAlign::Right;
            else if (align != "center") Problem(path, fmt::format("unknown align '{}'", align));
        }
        if (Read(j, "valign", path, align)) {
            if (align == "top") t->vAlign = engine::TextLabel::VAlign::Top;
            else if (align == "bottom") t->vAlign = engine::TextLabel::VAlign::Bottom;
            else if (align != "middle") Problem(path, fmt::format("unknown valign '{}'", align));
        }
    }

    // Adds a canvas and sets just the properties the file names.
    void BuildCanvas(engine::Node* n, const json& j, const std::string& path) {
        if (!j.is_object()) {
            Problem(path, "'canvas' must be an object");
            return;
        }
        CheckFields(j, {"layer", "order", "override", "scaler"}, path, " in 'canvas'");
        auto* c = n->AddComponent<engine::Canvas>();
        std::string layer;
        if (Read(j, "layer", path, layer)) c->SetSortingLayer(layer);
        int order = 0;
        if (Read(j, "order", path, order)) c->SetSortingOrder(order);
        bool flag = false;
        if (Read(j, "override", path, flag)) c->overrideSorting = flag;
        // "scaler": false does the same as leaving it out: no scaler is added.
        if (Read(j, "scaler", path, flag) && flag) n->AddComponent<FKCanvasScaler>();
    }

    void BuildCamera(engine::Node* n, const json& j, const std::string& path) {
        if (!j.is_object()) {
            Problem(path, "'camera' must be an object");
            return;
        }
        // 'fitWidth' is not a property of the camera: when true it adds a CameraFitWidth component
        // to the same node.
        CheckFields(j, {"background", "fitWidth"}, path, " in 'camera'");
        auto* cam = n->AddComponent<engine::Camera>();
        if (auto c = j.find("background"); c != j.end()) {
            engine::Color color;
            if (ReadColor(*c, path, color)) cam->background = color;
        }
        bool fit = false;
        if (Read(j, "fitWidth", path, fit) && fit) n->AddComponent<CameraFitWidth>();
    }

    // The 'size' and 'color' read here belong to the sprite; the node's own 'size' is a separate
    // field one level up.
    void BuildSprite(engine::Node* n, const json& j, const std::string& path) {
        if (!j.is_object()) {
            Problem(path, "'sprite' must be an object");
            return;
        }
        CheckFields(j, {"picture", "layer", "order", "size", "color"}, path, " in 'sprite'");
        auto* sprite = n->AddComponent<engine::SpriteRenderer>();
        std::string picture;
        if (Read(j, "picture", path, picture)) {
            if (!engine::Resources().FindFile(picture, {".png", ".jpg"}))
                Problem(path, fmt::format("missing picture '{}'", picture), false);
            sprite->SetTexture(picture);
        }
        std::string layer;
        if (Read(j, "layer", path, layer)) sprite->SetSortingLayer(layer);
        int order = 0;
        if (Read(j, "order", path, order)) sprite->SetSortingOrder(order);
        engine::Vec2 size;
        // Read as a pair under the same range as a node's size, and used just when valid, so size
        // needs no starting value.
        if (ReadVec2(j, "size", path, size)) sprite->SetSize(size);
        if (auto c = j.find("color"); c != j.end()) {
            engine::Color color;
            if (ReadColor(*c, path, color)) sprite->SetColor(color);
        }
    }

    void BuildView(engine::Node* n, const json& j, const std::string& path) {
        if (!j.is_object()) {
            Problem(path, "'view' must be an object");
            return;
        }
        CheckFields(j, {"show", "hide"}, path, " in 'view'");
        auto* v = n->AddComponent<FKUIView>();
        std::string anim;
        // Setting a description also switches that behaviour on, so a view without 'hide' keeps
        // its hide behaviour off.
        if (Read(j, "show", path, anim)) v->SetShowAnimation(anim);
        if (Read(j, "hide", path, anim)) v->SetHideAnimation(anim);
    }

    // Makes a button with a punch press, a state press or no press animation. 'press' wins:
    // 'state' is looked at when 'press' is absent or invalid.
    void BuildButton(engine::Node* n, const json& j, const std::string& path) {
        if (!j.is_object()) {
            Problem(path, "'button' must be an object");
            return;
        }
        CheckFields(j, {"press", "state", "multipleClicks", "blockAll"}, path, " in 'button'");
        std::string press;
        FKUIButton* b = nullptr;
        if (Read(j, "press", path, press)) {
            b = n->AddComponent<FKUIButton>(press);
        } else if (Read(j, "state", path, press)) {
            b = n->AddComponent<FKUIButton>();
            b->OnPointerClick_FKUIButtonBehavior.ButtonAnimationType = FKUIButtonBehavior::STATE;
            b->OnPointerClick_FKUIButtonBehavior.uiAnimationData = UIAnimationData::Load(press, UIAnimationKind::State);
        } else {
            // With no description the press lasts 0 seconds, but the button still takes taps.
            b = n->AddComponent<FKUIButton>();
        }
        // A default-made button ignores taps until this is set, which matters for the last two
        // branches above.
        b->UseOnPointerClick = true;
        bool flag = false;
        // Left out, these two keep the button's defaults: no multiple clicks, and a press that
        // blocks all buttons.
        if (Read(j, "multipleClicks", path, flag)) b->AllowMultipleClicks = flag;
        if (Read(j, "blockAll", path, flag)) b->BlockAllButtonClicks = flag;
    }

    // A slider shows its value through a fill image and/or a handle moved between two local
    // positions; both are named children (or deeper descendants) of the slider's node.
    void BuildSlider(engine::Node* n, const json& j, const std::string& path) {
        if (!j.is_object()) {
            Problem(path, "'slider' must be an object");
            return;
        }
        CheckFields(j, {"fill", "handle", "from", "to", "value"}, path, " in 'slider'");
        auto* slider = n->AddComponent<engine::Slider>();
        std::string part;
        if (Read(j, "fill", path, part)) {
            // The part is looked up in the built tree, so the slider's children must exist by now;
            // BuildNode calls this after building them.
            engine::Node* f = n->Find(part);
            // A node that is missing and a node without an Image lead to the same message.
            engine::Image* img = f ? f->GetComponent<engine::Image>() : nullptr;
            if (img) slider->SetFillImage(img);
            else Problem(path, fmt::format("slider fill '{}' is not an image below the slider", part));
        }
        if (Read(j, "handle", path, part)) {
            engine::Node* h = n->Find(part);
            engine::Vec2 from{}, to{};
            // When 'from' is absent or bad, 'to' is not read, so one cause does not give two
            // reports of bad ends.
            const bool ends = ReadVec2(j, "from", path, from) && ReadVec2(j, "to", path, to);
            if (!h) Problem(path, fmt::format("slider handle '{}' is not below the slider", part));
            else if (!ends) Problem(path, "a slider handle needs 'from' and 'to'");
            else slider->SetHandle(h, from, to);
        }
        float value = 0;
        // Comes after the fill and handle are attached, and notifies no listener of the starting
        // value.
        if (Read(j, "value", path, value)) slider->SetValueWithoutNotify(value);
    }

    // Adds components that a layout can ask for by name alone.
    void BuildComponents(engine::Node* n, const json& j, const std::string& path) {
        if (!j.is_array()) {
            Problem(path, "'components' must be an array of names");
            return;
        }
        // A new component becomes usable in layouts by an entry here. The entries pass no
        // settings: the view and the node that IconButtonEffect and BackLightRotateEffect need
        // have to be set by code, and before Start in the case of IconButtonEffect, which attaches
        // its listener there.
        static const std::map<std::string, std::function<void(engine::Node*)>, std::less<>> kLook = {
            {"BackgroundFitAll", [](engine::Node* x) { x->AddComponent<BackgroundFitAll>(); }},
            {"IconButtonEffect", [](engine::Node* x) { x->AddComponent<IconButtonEffect>(); }},
            {"BackLightRotateEffect", [](engine::Node* x) { x->AddComponent<BackLightRotateEffect>(); }},
            {"ToastKeepClear", [](engine::Node* x) { x->AddComponent<ToastKeepClear>(); }},
        };
        for (const json& c : j) {
            // An entry that is not a string, such as 5, is sent to end() and reported like an
            // unknown name.
            auto it = c.is_string() ? kLook.find(c.get<std::string>()) : kLook.end();
            if (it == kLook.end()) Problem(path, fmt::format("unknown component {}", c.dump()));
            else it->second(n);
        }
    }

    // Builds one node and, by recursion, everything below it. The order matters: place and size
    // first, then the drawn components, the children, and last those that depend on the children.
    // siblingNames is shared by the entries of one array, to notice repeated names. Null comes
    // back just for an entry that is not an object.
    engine::Node* BuildNode(engine::Node* parent, const json& j, const std::string& parentPath,
                            std::set<std::string>& siblingNames) {
        if (!j.is_object()) {
            Problem(parentPath, "a child must be an object");
            return nullptr;
        }
        std::string name;
        if (!Read(j, "name", parentPath, name) || name.empty()) {
            // The counter runs through the whole file, so nodes without a name become Unnamed0,
            // Unnamed1 and so on.
            name = fmt::format("Unnamed{}", unnamed_++);
            Problem(parentPath, fmt::format("a node has no name (made as '{}')", name));
        }
        // Used in messages, for example "panel/title/icon".
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        // The second node is still built. A path through this level reaches the first of the two.
        if (!siblingNames.insert(name).second) Problem(path, "duplicate name among its siblings");
        CheckFields(j,
                    {"name", "about", "pos", "size", "anchor", "pivot", "scale", "rotation", "active", "image", "text",
                     "canvas", "camera", "sprite", "view", "button", "slider", "touch", "blocker", "components", "children"},
                    path, "");

        engine::Node* n = NewNode(parent, name);
        engine::Vec2 v;
        if (ReadVec2(j, "pos", path, v)) n->SetLocalPosition({v.x, v.y, 0});
        // Remembered for BuildImage: a size given here must not be replaced by the picture's
        // native size.
        const bool sized = ReadVec2(j, "size", path, v);
        if (sized) n->SetSize(v);
        if (ReadVec2(j, "anchor", path, v)) n->SetAnchor(v);
        if (ReadVec2(j, "pivot", path, v)) n->SetPivot(v);
        // Layouts are flat: z is 0 in a position and stays 1 in a scale.
        if (ReadVec2(j, "scale", path, v)) n->SetLocalScale({v.x, v.y, 1});
        float rotation = 0;
        if (Read(j, "rotation", path, rotation)) n->SetLocalRotation(rotation);

        if (auto it = j.find("camera"); it != j.end()) BuildCamera(n, *it, path);
        if (auto it = j.find("canvas"); it != j.end()) BuildCanvas(n, *it, path);
        if (auto it = j.find("sprite"); it != j.end()) BuildSprite(n, *it, path);
        if (auto it = j.find("image"); it != j.end()) BuildImage(n, *it, path, sized);
        if (auto it = j.find("text"); it != j.end()) BuildText(n, *it, path);
        bool flag = false;
        // Adds a touch area to the node itself; the 'touch' inside 'image' instead makes the
        // picture a touch target.
        if (Read(j, "touch", path, flag) && flag) n->AddComponent<engine::TouchArea>();
        if (Read(j, "blocker", path, flag) && flag) engine::AddBlocker(n);
        if (auto it = j.find("components"); it != j.end()) BuildComponents(n, *it, path);

        // Equal names are kept side by side, which is how FindQuiet notices that a bare name is
        // ambiguous. The weak reference reads as null once the node is destroyed.
        layout_.byName_.emplace(name, engine::WeakRef<engine::Node>(n));

        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) {
                Problem(path, "'children' must be an array");
            } else {
                // A fresh set for each level: two nodes may share a name under different parents,
                // and are then reached through a path whose first name is unique.
                std::set<std::string> names;
                // The returned node is not needed here: a child belongs to n, and just the file's
                // top entries go into roots_.
                for (const json& child : *it) BuildNode(n, child, path, names);
            }
        }
        // Views and buttons record their start values: they come once the subtree is complete.
        if (auto it = j.find("slider"); it != j.end()) BuildSlider(n, *it, path);
        if (auto it = j.find("view"); it != j.end()) BuildView(n, *it, path);
        if (auto it = j.find("button"); it != j.end()) BuildButton(n, *it, path);
        bool active = true;
        // Done last, when the children and components are in place. An absent or true 'active'
        // leaves the node as it was made.
        if (Read(j, "active", path, active) && !active) n->SetActive(false);
        return n;
    }

    Layout& layout_;
    engine::Scene* scene_;
    // Number for the next node without a name.
    int unnamed_ = 0;
};

engine::Node* Layout::Root() const { return roots_.empty() ? nullptr : roots_.front(); }

engine::Node* Layout::FindQuiet(std::string_view nameOrPath) const {
    // The first name is unique in the file; each further name is a child of the one before.
    const size_t slash = nameOrPath.find('/');
    const std::string_view head = nameOrPath.substr(0, slash);
    auto [first, last] = byName_.equal_range(head);
    // Null both for an unknown name and for one that two or more nodes of the file share.
    if (first == last || std::next(first) != last) return nullptr;
    // Null when the node has been destroyed since the build; the loop is then skipped and null
    // returned.
    engine::Node* n = first->second.Get();
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
    while (n && !rest.empty()) {
        const size_t next = rest.find('/');
        const std::string_view name = rest.substr(0, next);
        engine::Node* child = nullptr;
        // Looks at direct children as they are now, so nodes added by code after the build are
        // found too, and those already marked destroyed are passed over.
        for (const auto& c : n->Children())
            if (!c->IsDestroyed() && c->Name() == name) {
                child = c.get();
                break;
            }
        // No match makes n null, which ends the loop and becomes the result.
        n = child;
        rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
    }
    return n;
}

// For nodes a layout may leave out: unlike Find, it logs nothing and adds no node.
bool Layout::Has(std::string_view nameOrPath) const { return FindQuiet(nameOrPath) != nullptr; }

// Compares the whole string, so a declared "panel/title" does not cover a lookup of "title". A
// mismatch is logged and the lookup goes on.
void Layout::CheckBinding(std::string_view nameOrPath) const {
    if (declared_ && bound_.find(nameOrPath) == bound_.end())
        engine::log::Err(kTag, "{}: the code binds node '{}', which its screen does not declare", shown_, nameOrPath);
}

// Returns a node even when the name is unknown, so the screen's code needs no null check, though
// what it then sets on the node is not seen. It needs a layout that has a root, as a finished
// build provides.
engine::Node* Layout::Find(std::string_view nameOrPath) const {
    CheckBinding(nameOrPath);
    if (engine::Node* n = FindQuiet(nameOrPath)) return n;
    // Explains the failure when a bare name exists but is ambiguous, since FindQuiet gives null
    // for that too.
    const size_t count = byName_.count(nameOrPath);
    engine::log::Err(kTag, "{}: no node '{}'{}", shown_, nameOrPath,
                     count > 1 ? " (the name is used more than once: give its path)" : "");
    // A stand-in keeps the screen's code going; it sits inactive under the first root.
    engine::Node* holder = standIns_.Get();
    // Made at the first failed lookup and shared by later ones; made again if it was destroyed in
    // between.
    if (!holder) {
        engine::Node* root = Root();
        holder = root->AddChild("LayoutStandIns");
        holder->SetActive(false);
        standIns_ = engine::WeakRef<engine::Node>(holder);
    }
    return holder->AddChild(std::string(nameOrPath));
}

// Logs alone; adding the component is the caller's part. type is a mangled C++ name, so
// "9FKUIButton" is shown as "FKUIButton".
void Layout::ReportMissingComponent(std::string_view nameOrPath, const char* type) const {
    int status = 0;
    char* readable = abi::__cxa_demangle(type, nullptr, nullptr, &status);
    engine::log::Err(kTag, "{}: node '{}' lacks a {}; one was added", shown_, nameOrPath,
                     status == 0 && readable ? readable : type);
    // The demangler allocates its result with malloc, so it is freed here, after the log has used
    // it; free accepts the null of a failed call.
    std::free(readable);
}

// Builds from text already in memory. Messages show file just as given, without ".json" added, and
// a damaged text does not join the list of damaged files.
Layout BuildLayoutFromText(engine::Node* parent, engine::Scene* scene, std::string_view text, std::string_view file,
                           const BoundNodes* bound) {
    return LayoutBuilder::BuildChecked(parent, scene, text, file, std::string(file), {}, bound);
}

// Reads, builds and, when the result is not usable, notes the file as damaged. A null parent makes
// the nodes roots of the scene. The caller gets a Layout in every case, with a placeholder root if
// the file could not be read or parsed.
Layout BuildLayoutFromFile(engine::Node* parent, engine::Scene* scene, std::string_view file, const BoundNodes* bound) {
    // Read here rather than through the resource cache: the layout's one log line then says
    // why the file could not be read (a folder or a FIFO in its place is refused at once).
    const std::string shown = std::string(file) + ".json";
    // The builder gets a view into bytes, so the string has to live until BuildChecked returns.
    std::string bytes, error;
    bool read = false;
    const engine::FileReadResult r = engine::ReadRegularFile(engine::Resources().FullPath(shown), kMaxFileBytes, bytes);
    read = r.Ok();
    if (r.status == engine::FileReadStatus::Missing) error = "missing";
    else if (!read) error = fmt::format("cannot be read ({})", r.error);
    // No value stands for a failed read. An empty file that was read is passed on as empty text,
    // and the parser judges it.
    Layout layout = LayoutBuilder::BuildChecked(parent, scene, read ? std::optional<std::string_view>(bytes) : std::nullopt, file,
                                 shown, error, bound);
    if (!layout.Usable()) {
        auto& damaged = DamagedFiles();
        // A layout built several times is listed once. The order is that of the first meeting, and
        // the damaged-files screen names the first entry.
        if (std::find(damaged.begin(), damaged.end(), shown) == damaged.end()) damaged.push_back(shown);
    }
    return layout;
}

// Without a list of bound nodes, neither missing nor undeclared names are checked up front.
Layout BuildLayout(engine::Scene& scene, std::string_view file) { return BuildLayoutFromFile(nullptr, &scene, file); }

Layout BuildLayout(engine::Scene& scene, std::string_view file, BoundNodes bound) {
    return BuildLayoutFromFile(nullptr, &scene, file, &bound);
}

// The parent must not be null here, as its scene is taken from it.
Layout BuildLayout(engine::Node* parent, std::string_view file) {
    return BuildLayoutFromFile(parent, parent->GetScene(), file);
}

Layout BuildLayout(engine::Node* parent, std::string_view file, BoundNodes bound) {
    return BuildLayoutFromFile(parent, parent->GetScene(), file, &bound);
}

// Hands the list over and leaves it empty, so a second call gives nothing until another damaged
// file is met. damaged_files_screen::Checked calls it before a build to drop old entries and after
// it to see the new ones.
std::vector<std::string> TakeDamagedLayouts() { return std::exchange(DamagedFiles(), {}); }

// Lists the picture paths a layout names, without repeats and in the order the walk meets them. A
// file that cannot be read or parsed gives an empty list and no log line.
std::vector<std::string> LayoutPictures(std::string_view file) {
    std::string bytes;
    if (!engine::ReadRegularFile(engine::Resources().FullPath(std::string(file) + ".json"), kMaxFileBytes, bytes).Ok())
        return {};
    json root;
    std::string error;
    if (!engine::ParseJsonLimited(bytes, root, error, kMaxDepth) || !root.is_object()) return {};
    std::vector<std::string> pictures;
    auto add = [&](const json& picture) {
        // Skips what the builder would not load either: a value that is not a string, or an empty
        // path.
        if (!picture.is_string() || picture.get_ref<const std::string&>().empty()) return;
        const std::string& p = picture.get_ref<const std::string&>();
        if (std::find(pictures.begin(), pictures.end(), p) == pictures.end()) pictures.push_back(p);
    };
    // The builder's own shapes: "image" is a path or an object with "picture"; "sprite" an object.
    std::function<void(const json&)> walk = [&](const json& nodes) {
        // Malformed parts are passed over without a message, at this and the deeper levels.
        if (!nodes.is_array()) return;
        for (const json& n : nodes) {
            if (!n.is_object()) continue;
            // An inactive node is left out together with everything below it, so pictures shown
            // after code activates it are not in the list.
            if (auto a = n.find("active"); a != n.end() && a->is_boolean() && !a->get<bool>()) continue;
            if (auto i = n.find("image"); i != n.end()) {
                if (i->is_string()) add(*i);
                else if (i->is_object() && i->contains("picture")) add(i->at("picture"));
            }
            if (auto s = n.find("sprite"); s != n.end() && s->is_object() && s->contains("picture")) add(s->at("picture"));
            // The recursion is bounded, since the parse above refused nesting deeper than
            // kMaxDepth.
            if (auto c = n.find("children"); c != n.end()) walk(*c);
        }
    };
    if (auto roots = root.find("roots"); roots != root.end()) walk(*roots);
    return pictures;
}
