#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>

namespace orvex::bench {

/// Seconds of CPU that the process has had, on every thread.
inline double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

/// A line of the process's status in megabytes, such as "VmRSS", what it holds resident now, or
/// "VmHWM", the most that it has held since `resetResidentPeak`.
inline double residentMegabytes(const std::string& field = "VmRSS") {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":")) {
            return std::stod(line.substr(field.size() + 1)) / 1024;
        }
    }
    return 0;
}

/// Starts the count of the peak of resident memory afresh, from what is resident now.
inline void resetResidentPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

/// Runs `frame`, and keeps in `longest` the longest time that a frame has taken, in seconds.
template <class Frame>
void timeFrame(double& longest, Frame frame) {
    const auto begin = std::chrono::steady_clock::now();
    frame();
    longest = std::max(
        longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
}

}  // namespace orvex::bench
