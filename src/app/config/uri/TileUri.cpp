/*
 * Rebuilds the address templates and query suffix that requests are made from whenever the address
 * data or the language changes. The results are written into objects created once and shared, so
 * holders see each update without asking again.
 */
#include "app/config/uri/TileUri.h"

#include "base/io/PercentEncoding.h"

namespace orvex::app::config::uri {

namespace {

constexpr std::string_view kServerMarker = "|4|";
constexpr int kServerCount = 4;

// Never returns an empty list, which `PlaceholderStart` relies on. Only the first marker is
// replaced: "t|4|/[" becomes "t1/[" to "t4/[", and its bracket moves from 5 to 3.
std::vector<std::string> ExpandServers(const std::string& uri) {
    const std::size_t marker = uri.find(kServerMarker);
    if (marker == std::string::npos) {
        return {uri};
    }
    std::vector<std::string> templates;
    for (int server = 1; server <= kServerCount; ++server) {
        templates.emplace_back(uri).replace(marker, kServerMarker.size(), std::to_string(server));
    }
    return templates;
}

/// Measured anew, because a server's number is shorter than its marker.
std::uint32_t PlaceholderStart(const std::vector<std::string>& templates) {
    return static_cast<std::uint32_t>(templates.front().find('['));
}

}  // namespace

void TileUriBase::setData(const UriData& data) {
    _data = data;
    _updateUri();
}

void TileUri::_updateUri() {
    TileUriFuncData& out = *getTileUriFuncData();
    out.templates = ExpandServers(getData().uri);
    out.searchStart = static_cast<std::int32_t>(PlaceholderStart(out.templates));
    out.suffix = getAppInfo().empty() ? "" : (_hasQuery() ? "&" : "?") + getAppInfo();
}

void LabelTileUri::setLanguage(const std::string& language) {
    _language = language;
    _updateUri();
}

void LabelTileUri::_updateUri() {
    TileUriFuncData& out = *getTileUriFuncData();
    out.templates = {getData().uri};
    out.suffix = _hasQuery() ? "" : "?";
    out.suffix += _hFlag ? "&h=true" : "&h=false";
    // Encoded so that a reserved character in the language can't end the item or start another.
    out.suffix += "&language=" + base::io::PercentEncode(_language);
    if (!getAppInfo().empty()) {
        out.suffix += "&" + getAppInfo();
    }
}

void RequestUri::setData(const UriData& data) {
    _data = data;
    _updateUri();
}

void RequestUri::_updateUri() {
    _funcData->templates = ExpandServers(_data.uri);
    _funcData->placeholderStart = PlaceholderStart(_funcData->templates);
    // Values filled in for the previous address don't carry over, so the requester must fill them
    // after `setData`.
    _funcData->parameters.clear();
}

}  // namespace orvex::app::config::uri
