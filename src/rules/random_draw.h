#pragma once
// Drawing without replacement, the way the board deals and shuffles: n times a random integer r in
// [0, size of what is left), take the r-th of what is left and remove it. The same draws give the
// same result as erasing from a list, without its quadratic cost.
#include <functional>
#include <vector>

namespace rules {

// A source of random integers in [min, max), max excluded; engine::random::Range in the game.
using RangeDraw = std::function<int(int min, int max)>;

// The order in which 0 .. n-1 come out when drawn one by one without replacement: out[i] is the
// index taken at the i-th draw (draw(0, n - i) picks among those still left, in their order).
void DrawOrder(int n, const RangeDraw& draw, std::vector<int>& out);

}  // namespace rules
