#pragma once
// What a save sent to the cloud may hold, one definition for the game and the cloud save service
// (which builds with this header alone of the game's data layer). A save is the preference
// store's values but the cloud's own: an object of keys, each holding a 32-bit integer or a text.
//
// The sizes come from the largest save a player can really have: every one of the 1000 levels
// won with 3 stars makes "levelStar" 7 894 bytes ("[\"1_3\",\"2_3\",…,\"1000_3\"]"), and with
// every counter at 2 147 483 647 the whole save is a request body of 10 378 bytes. A text may
// hold four times the largest "levelStar" (even a star count of ten digits on every level gives
// 16 894 bytes), and a body twice one text, so the largest save goes up with more than 50 KiB to
// spare.
#include <cstddef>

namespace cloud_save_limits {

/// Keys in one save.
inline constexpr std::size_t kMaxKeys = 256;
/// A key's length in characters: Unicode code points of valid UTF-8, none of them a control
/// character (U+0000–U+001F, U+007F–U+009F).
inline constexpr std::size_t kMaxKeyChars = 64;
/// A text value's length in bytes.
inline constexpr std::size_t kMaxTextBytes = 32 * 1024;
/// A request's whole body in bytes: a save and its wrapping ({"save": {...}}).
inline constexpr std::size_t kMaxBodyBytes = 64 * 1024;

static_assert(kMaxBodyBytes >= 2 * kMaxTextBytes, "the largest text must fit a body with room for the rest");

}  // namespace cloud_save_limits
