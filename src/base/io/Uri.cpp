/*
 * Splits an address by plain text search, without checking that the pieces make sense. `setUri`
 * stores the text first and then cuts views of that member, taking off the scheme, then splitting
 * at the first "/" and the first ":". The fields receive copies of these views.
 */
#include "base/io/Uri.h"

#include <cstddef>
#include <utility>

namespace orvex::base::io {
namespace {

constexpr std::string_view kDefaultPort = "80";
constexpr std::string_view kApplicationParameter = "app_info";

/// Takes a known prefix off the address.
UriScheme takeScheme(std::string_view& address) {
    // `FILE` is left out: its protocol is empty and would match every address.
    for (const UriScheme scheme : {UriScheme::HTTP, UriScheme::HTTPS}) {
        if (const std::string prefix = Uri::GetProtocol(scheme); address.starts_with(prefix)) {
            address.remove_prefix(prefix.size());
            return scheme;
        }
    }
    if (const std::string_view prefix = Uri::_FILE; address.starts_with(prefix)) {
        // The prefix's last "/" stays, to make the rest an absolute path without a host.
        address.remove_prefix(prefix.size() - 1);
    }
    return UriScheme::FILE;
}

}  // namespace

Uri::Uri(std::string address) {
    setUri(std::move(address));
}

void Uri::setUri(std::string address) {
    text = std::move(address);
    std::string_view rest = text;
    scheme = takeScheme(rest);

    const std::string_view authority = rest.substr(0, rest.find('/'));
    path = rest.substr(authority.size());
    cacheKey = path.substr(0, path.find(kApplicationParameter));

    const std::size_t colon = authority.find(':');
    host = authority.substr(0, colon);
    port = colon == std::string_view::npos ? kDefaultPort : authority.substr(colon + 1);
}

std::string Uri::GetProtocol(UriScheme scheme) {
    switch (scheme) {
        case UriScheme::HTTP:
            return _HTTP;
        case UriScheme::HTTPS:
            return _HTTPS;
        default:
            return {};
    }
}

void Uri::CheckEndSlash(std::string& text) {
    if (!text.empty() && !text.ends_with('/')) {
        text += _Slash;
    }
}

void Uri::CheckScheme(std::string& text) {
    if (!text.empty() && !text.ends_with('/') && !text.ends_with(':')) {
        text += "://";
    }
}

}  // namespace orvex::base::io
