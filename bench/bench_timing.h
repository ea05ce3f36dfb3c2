#pragma once
// The timing the benchmarks share: one run's milliseconds, and min/median/max of several.
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace bench {

struct Times {
    double min, median, max;
};

inline double millisecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline Times timesOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2], times.back()};
}

// The work run `runs` times in a row.
inline Times timesOfRuns(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run)
        times.push_back(millisecondsOf(work));
    return timesOf(std::move(times));
}

} // namespace bench
