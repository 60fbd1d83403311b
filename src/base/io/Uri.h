#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvex::base::io {

enum class UriScheme : std::uint32_t { HTTP = 0, HTTPS = 1, FILE = 2 };

/// An address of the network or of a file, split into its pieces. Nothing is decoded or validated.
class Uri {
public:
    static constexpr const char* _Comma = ".";
    static constexpr const char* _Slash = "/";
    static constexpr const char* _HTTP = "http://";
    static constexpr const char* _HTTPS = "https://";
    static constexpr const char* _FILE = "files://";
    static constexpr const char* _Ampersand = "&";
    static constexpr const char* _Param = "?";

    Uri() = default;
    Uri(std::string address);
    Uri(const char* address) : Uri(std::string(address)) {}

    /// Parses `address` into all the fields. A text without a known prefix is a file's path.
    void setUri(std::string address);

    /// Addresses are equal when they are written alike.
    bool operator==(const Uri& other) const { return text == other.text; }

    /// "http://", "https://", or the empty text for a file.
    std::string getProtocol() const { return GetProtocol(scheme); }
    static std::string GetProtocol(UriScheme scheme);

    /// Appends "/" unless the text is empty or ends with one.
    static void CheckEndSlash(std::string& text);
    /// Appends "://" unless the text is empty or ends with "/" or ":".
    static void CheckScheme(std::string& text);

    /// The whole address as it was given.
    std::string text;
    std::string host;
    /// Everything from the first "/" after the host on, the query included.
    std::string path;
    /// As written, or "80" whatever the scheme.
    std::string port;
    /// The path up to "app_info", which keeps the application's details out of cache keys.
    std::string cacheKey;
    UriScheme scheme = UriScheme::FILE;
};

}  // namespace orvex::base::io
