#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvex::platform {

/// Compares component by component, so 13.10 is later than 13.4.
struct Version {
    /// Reads up to three numbers joined by dots, as far as the text is such. The rest are 0.
    static Version Parse(std::string_view text);

    auto operator<=>(const Version&) const = default;

    int major = 0;
    int minor = 0;
    int patch = 0;
};

/// What is known of the machine. Frame thread only.
struct Device {
    static constexpr int kUnknownModel = 0;

    /// Found out on first use. A test may change it.
    static Device& Current();

    static std::string HomeDirectory();

    /// In bytes, as they are now. The disk is the one that holds the home directory.
    static std::uint64_t FreeMemory();
    static std::int64_t FreeDiskSpace();

    /// The number of a model whose abilities are on record. No desktop machine's are.
    int modelCode = kUnknownModel;
    std::string modelName;
    /// What the system calls the hardware, such as "x86_64".
    std::string systemIdentifier;
    Version deviceVersion;

    /// The kernel's.
    Version osVersion;

    /// The level of the services that this layer gives. Display links came with 3.1, Metal hosting
    /// with 13.0 and scroll recognition with 13.4.
    std::string systemVersion = "14.0";

    /// Whether there is a Metal device, and one that has every feature that the engine uses.
    bool supportsMetal = false;

    unsigned processorCount = 1;
};

}  // namespace orvex::platform
