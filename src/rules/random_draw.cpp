#include "rules/random_draw.h"

#include <algorithm>

namespace rules {

void DrawOrder(int n, const RangeDraw& draw, std::vector<int>& out) {
    out.clear();
    if (n <= 0) return;
    out.reserve(size_t(n));
    // A Fenwick tree of "still left" flags finds the r-th remaining index in O(log n).
    std::vector<int> tree(size_t(n) + 1, 0);
    for (int i = 1; i <= n; ++i) {
        tree[size_t(i)] += 1;
        const int parent = i + (i & -i);
        if (parent <= n) tree[size_t(parent)] += tree[size_t(i)];
    }
    int top = 1;
    while (top * 2 <= n) top *= 2;
    for (int left = n; left > 0; --left) {
        int r = draw(0, left);
        r = std::clamp(r, 0, left - 1);
        // Descend to the position whose prefix count is r + 1.
        int pos = 0, want = r + 1;
        for (int step = top; step > 0; step /= 2) {
            const int next = pos + step;
            if (next <= n && tree[size_t(next)] < want) {
                pos = next;
                want -= tree[size_t(next)];
            }
        }
        out.push_back(pos);  // 0-based index = (pos + 1) - 1
        for (int i = pos + 1; i <= n; i += i & -i) tree[size_t(i)] -= 1;
    }
}

}  // namespace rules
