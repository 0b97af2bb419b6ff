#pragma once
// The nodes a popup's code binds, each named once: a table of name → where the node goes. The
// popup host checks the layout against the table's names (a layout lacking one is unusable and
// never bound) and then binds each entry in table order, so a name is looked up once.
//
//   std::span<const NodeBind<WinPopup2>> WinPopup2::LayoutBinds() {
//       static constexpr NodeBind<WinPopup2> kNodes[] = {
//           Blocker<WinPopup2>("lockGroup"),                 // the popup's blocker
//           Into<&WinPopup2::btnClaim>("btnClaim"),          // a member: its component (or the node)
//           IntoAt<&WinPopup2::listStars, 0>("star1"),       // an element of an array of members
//           {"fxConfettiLeft", [](WinPopup2& p, const Layout& l, std::string_view n) { ... }},
//           Checked<WinPopup2>("dayTemplate/ring"),         // only required, found later by the code
//       };
//       return kNodes;
//   }
//
// A member `engine::WeakRef<engine::Node>` gets the node, `engine::WeakRef<T>` the node's T
// (Layout::Get: added and logged when the node lacks it), a `std::vector<engine::WeakRef<T>>`
// one more element, and `Adds<&P::item>` puts a new T on the node and keeps it. `IntoPart`
// binds a member of a part an earlier entry made.
#include <array>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/handle.h"
#include "engine/node.h"
#include "ui/layout.h"

template <class Owner>
struct NodeBind {
    std::string_view name;
    /// Binds the node of `name` into the owner; null when the name is only required.
    void (*bind)(Owner& owner, const Layout& layout, std::string_view name) = nullptr;
};

namespace layout_nodes {

template <class M>
struct MemberOf;
template <class O, class T>
struct MemberOf<engine::WeakRef<T> O::*> {
    using Owner = O;
    using Part = T;
};
template <class O, class T, size_t N>
struct MemberOf<std::array<engine::WeakRef<T>, N> O::*> {
    using Owner = O;
    using Part = T;
};
template <class O, class T>
struct MemberOf<std::vector<engine::WeakRef<T>> O::*> {
    using Owner = O;
    using Part = T;
};

/// The node of a name, or its component T.
template <class T>
T* Part(const Layout& layout, std::string_view name) {
    if constexpr (std::is_same_v<T, engine::Node>) return layout.Find(name);
    else return layout.Get<T>(name);
}

}  // namespace layout_nodes

/// The names of a table, in order: what the layout is checked against.
template <class Owner>
std::vector<std::string_view> NamesOf(std::span<const NodeBind<Owner>> table) {
    std::vector<std::string_view> names;
    names.reserve(table.size());
    for (const NodeBind<Owner>& e : table) names.push_back(e.name);
    return names;
}

/// Binds every entry of a table, in order, from a usable layout.
template <class Owner>
void BindNodes(Owner& owner, const Layout& layout, std::span<const NodeBind<Owner>> table) {
    for (const NodeBind<Owner>& e : table)
        if (e.bind) e.bind(owner, layout, e.name);
}

/// The node (or its component) into a member; into a vector member, appended.
template <auto Member>
constexpr NodeBind<typename layout_nodes::MemberOf<decltype(Member)>::Owner> Into(std::string_view name) {
    using M = layout_nodes::MemberOf<decltype(Member)>;
    return {name, [](typename M::Owner& o, const Layout& l, std::string_view n) {
                using Part = typename M::Part;
                if constexpr (std::is_same_v<std::remove_cvref_t<decltype(o.*Member)>,
                                             std::vector<engine::WeakRef<Part>>>)
                    (o.*Member).emplace_back(layout_nodes::Part<Part>(l, n));
                else o.*Member = layout_nodes::Part<Part>(l, n);
            }};
}

/// The node's component into element I of an array member.
template <auto Member, size_t I>
constexpr NodeBind<typename layout_nodes::MemberOf<decltype(Member)>::Owner> IntoAt(std::string_view name) {
    using M = layout_nodes::MemberOf<decltype(Member)>;
    return {name, [](typename M::Owner& o, const Layout& l, std::string_view n) {
                (o.*Member)[I] = layout_nodes::Part<typename M::Part>(l, n);
            }};
}

/// The same into element I of an array member of the part.
template <auto Sub, auto Member, size_t I>
constexpr NodeBind<typename layout_nodes::MemberOf<decltype(Sub)>::Owner> IntoPartAt(std::string_view name) {
    using S = layout_nodes::MemberOf<decltype(Sub)>;
    using M = layout_nodes::MemberOf<decltype(Member)>;
    return {name, [](typename S::Owner& o, const Layout& l, std::string_view n) {
                if (auto* part = (o.*Sub).Get()) (part->*Member)[I] = layout_nodes::Part<typename M::Part>(l, n);
            }};
}

/// A new component T on the node, kept in the member (a WeakRef<T>).
template <auto Member>
constexpr NodeBind<typename layout_nodes::MemberOf<decltype(Member)>::Owner> Adds(std::string_view name) {
    using M = layout_nodes::MemberOf<decltype(Member)>;
    return {name, [](typename M::Owner& o, const Layout& l, std::string_view n) {
                o.*Member = l.Find(n)->template AddComponent<typename M::Part>();
            }};
}

/// The node (or its component) into a member of a part an earlier entry made (Adds): Sub is
/// the owner's WeakRef to the part, Member the part's member. Nothing when the part is gone.
template <auto Sub, auto Member>
constexpr NodeBind<typename layout_nodes::MemberOf<decltype(Sub)>::Owner> IntoPart(std::string_view name) {
    using S = layout_nodes::MemberOf<decltype(Sub)>;
    using M = layout_nodes::MemberOf<decltype(Member)>;
    return {name, [](typename S::Owner& o, const Layout& l, std::string_view n) {
                if (auto* part = (o.*Sub).Get()) part->*Member = layout_nodes::Part<typename M::Part>(l, n);
            }};
}

/// The popup's input blocker (Popup::lockGroup).
template <class Owner>
constexpr NodeBind<Owner> Blocker(std::string_view name) {
    return {name, [](Owner& o, const Layout& l, std::string_view n) { o.lockGroup = l.Find(n); }};
}

/// A name the layout must have, which the code finds later by itself.
template <class Owner>
constexpr NodeBind<Owner> Checked(std::string_view name) {
    return {name, nullptr};
}
