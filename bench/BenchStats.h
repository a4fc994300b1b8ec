/*
 * Shares a median of timings and a fixed-decimal number formatter among the benchmarks.
 */
#pragma once

#include <QString>
#include <algorithm>
#include <vector>

// Small helpers the benchmarks share.
namespace velk::bench {

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    // Even counts average the two middle values: {9, 1, 5, 3} sorts to {1, 3, 5, 9} and gives (3 +
    // 5) / 2 = 4.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline QString number(double value, int decimals = 1) {
    return QString::number(value, 'f', decimals);
}

} // namespace velk::bench
