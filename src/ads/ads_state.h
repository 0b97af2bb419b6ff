#pragma once
// The advertising part of the automation interface: the state's "ads" key and the "ads ..."
// commands (see docs/automation.md).
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ads_state {

/// Writes state["ads"]: what is loaded, what is on screen, the pacing stamps.
void Write(nlohmann::json& state);

/// "ads fill", "ads none", "ads reward complete", "ads reward skip". Returns false when the
/// words are not an ads command; sets error for a malformed one.
bool RunCommand(const std::vector<std::string>& words, std::string& error);

}  // namespace ads_state
