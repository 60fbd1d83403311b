#pragma once

#include <cstdint>
#include <string>

namespace orvex::app::config::uri {

/// An address template as a view document gives it.
struct UriData {
    static constexpr std::uint32_t kNoPlaceholder = 0xFFFFFFFF;

    /// The template, upgraded to HTTPS, and where its first placeholder is.
    static UriData MakeUriData(std::string text);

    std::string uri;
    std::uint32_t placeholderStart = kNoPlaceholder;
};

/// Turns every "http://" into "https://", unless the text already has one of those.
std::string UpgradeToHttps(std::string text);

/// Puts `suffix` before the extension of the address's file, if its path ends in one.
std::string InsertBeforeExtension(std::string address, const std::string& suffix);

}  // namespace orvex::app::config::uri
