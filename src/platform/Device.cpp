/*
 * Asks the system about the machine. Processor count, hardware name and kernel version are
 * gathered once into a shared `Device`, while the home directory, free memory and free disk space
 * are looked up at each call.
 */
#include "platform/Device.h"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace orvex::platform {

namespace {

Device Discover() {
    Device device;
    // The count is 0 where the library cannot tell.
    device.processorCount = std::max(std::thread::hardware_concurrency(), 1U);
    if (utsname system; uname(&system) == 0) {
        device.systemIdentifier = system.machine;
        device.osVersion = Version::Parse(system.release);
    }
    return device;
}

}  // namespace

Version Version::Parse(std::string_view text) {
    Version version;
    const char* cursor = text.data();
    const char* const end = cursor + text.size();
    for (int* component : {&version.major, &version.minor, &version.patch}) {
        const auto [next, error] = std::from_chars(cursor, end, *component);
        // The number is already stored when this ends the loop, so "6.8.0-45" yields 6, 8 and 0.
        // Text that is no number leaves its component at 0.
        if (error != std::errc() || next == end || *next != '.') {
            break;
        }
        cursor = next + 1;
    }
    return version;
}

Device& Device::Current() {
    static Device device = Discover();
    return device;
}

std::string Device::HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home != '\0') {
        return home;
    }
    const passwd* user = getpwuid(getuid());
    return user ? user->pw_dir : "/";
}

std::uint64_t Device::FreeMemory() {
    // A failed query gives -1, which would turn into a huge number in the unsigned cast.
    const long pages = std::max(sysconf(_SC_AVPHYS_PAGES), 0L);
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

std::int64_t Device::FreeDiskSpace() {
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(HomeDirectory(), error);
    // 0 stands for a failed query as well as for a full disk.
    return error ? 0 : static_cast<std::int64_t>(space.available);
}

}  // namespace orvex::platform
