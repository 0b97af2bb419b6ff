#pragma once
// What a scene load carries: one record of the game's own (the level picked in the level
// select, the calendar to open, ...) or nothing. Each record type names its kind in
// `static constexpr const char* kKind`, and a scene says which kind it takes when it is
// registered, so a load that carries another kind is caught at the load (see SceneManager).
#include <any>
#include <concepts>
#include <string_view>
#include <typeinfo>
#include <utility>

namespace engine {

/// A record a scene load can carry: any copyable type with a kind name. The kind name is asked
/// first: asking whether SceneArguments itself is copyable would instantiate its own record
/// constructor again, which some compilers follow without end.
template <class T>
concept SceneArgument = requires {
    { T::kKind } -> std::convertible_to<std::string_view>;
} && std::copy_constructible<T>;

/// The kind of record a scene takes: none, or one record type.
struct SceneArgumentKind {
    const std::type_info* type = nullptr;  ///< nullptr: the scene takes nothing
    std::string_view name = "nothing";

    template <SceneArgument T>
    static SceneArgumentKind Of() {
        return {&typeid(T), T::kKind};
    }
    bool operator==(const SceneArgumentKind& o) const { return type == o.type || (type && o.type && *type == *o.type); }
};

class SceneArguments {
public:
    SceneArguments() = default;
    template <SceneArgument T>
    SceneArguments(T record) : value_(std::move(record)), kind_(SceneArgumentKind::Of<T>()) {}  // NOLINT: implicit

    bool Empty() const { return kind_.type == nullptr; }
    const SceneArgumentKind& Kind() const { return kind_; }

    /// The record when it is a T; nullptr when nothing was carried. Another kind is refused with
    /// one log line (nullptr), so a reader never takes a record it did not ask for.
    template <SceneArgument T>
    const T* Get() const {
        if (Empty()) return nullptr;
        if (const T* record = std::any_cast<T>(&value_)) return record;
        LogWrongKind(T::kKind);
        return nullptr;
    }

private:
    void LogWrongKind(std::string_view asked) const;

    std::any value_;
    SceneArgumentKind kind_;
};

}  // namespace engine
