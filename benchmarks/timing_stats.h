#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <numeric>
#include <vector>

namespace benchmarks {

// How long each of `rounds` calls of `work` took, in milliseconds, in call order.
inline std::vector<double> TimeEachMs(int rounds, const std::function<void()>& work)
{
    std::vector<double> ms;
    ms.reserve(static_cast<std::size_t>(rounds));
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return ms;
}

// Figures of a set of timings, in the timings' own unit. A percentile is the
// value at position size * percent / 100 of the sorted timings.
struct TimingStats {
    double min = 0;
    double median = 0;
    double mean = 0;
    double p95 = 0;
    double p99 = 0;
    double max = 0;
};

inline TimingStats Summarise(std::vector<double> values)
{
    TimingStats stats;
    if (values.empty())
        return stats;
    std::sort(values.begin(), values.end());
    const auto percentile = [&values](std::size_t percent) { return values[values.size() * percent / 100]; };
    stats.min = values.front();
    stats.median = values[values.size() / 2];
    stats.mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    stats.p95 = percentile(95);
    stats.p99 = percentile(99);
    stats.max = values.back();
    return stats;
}

} // namespace benchmarks
