/*
 * Keeps one waiting flag per part, clear at start, so a part counts as arrived until Await marks
 * it.
 */
#include "engine/late_assets.h"

#include <array>
#include <cstddef>

namespace engine::late_assets {
namespace {

std::array<bool, 2> awaited{};

std::size_t Index(Part part) { return part == Part::kGame ? 0 : 1; }

}  // namespace

void Await(Part part) { awaited[Index(part)] = true; }

void Arrive(Part part) { awaited[Index(part)] = false; }

bool Arrived(Part part) { return !awaited[Index(part)]; }

}  // namespace engine::late_assets
