// How far one name is from another: the letters to change, add or drop to turn one into the other
// (Levenshtein distance). It picks the "did you mean" of a mistyped settings key or scenario field.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

inline size_t EditDistance(std::string_view from, std::string_view to) {
    std::vector<size_t> row(to.size() + 1);
    for (size_t j = 0; j <= to.size(); ++j) {
        row[j] = j;
    }
    for (size_t i = 1; i <= from.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= to.size(); ++j) {
            const size_t above = row[j];
            const size_t change = diagonal + (from[i - 1] == to[j - 1] ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, change});
            diagonal = above;
        }
    }
    return row[to.size()];
}
