/*
 * Writes amounts as display text, placing commas by the number of digits still to come and capping
 * badge counts.
 */
#include "ui/number_text.h"

#include <fmt/format.h>

namespace number_text {

std::string Grouped(long long amount) {
    // Negated as unsigned, because the magnitude of the lowest long long does not fit the signed
    // type.
    const std::string digits = fmt::format("{}", amount < 0 ? -(unsigned long long)amount : (unsigned long long)amount);
    std::string out = amount < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        // For 12345 the comma falls before index 2, where 5 - 2 = 3 digits remain; i > 0 prevents
        // a leading one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string Badge(int count) { return count > kBadgeMax ? fmt::format("{}+", kBadgeMax) : fmt::format("{}", count); }

}  // namespace number_text
