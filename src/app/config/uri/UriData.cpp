/*
 * Prepares addresses as plain text: moves them to https, finds where their placeholders start and
 * puts a suffix before a file extension.
 */
#include "app/config/uri/UriData.h"

#include <algorithm>

#include "common/StringUtils.h"

namespace orvex::app::config::uri {

UriData UriData::MakeUriData(std::string text) {
    UriData data{.uri = UpgradeToHttps(std::move(text))};
    // Measured after the upgrade, which adds a character for each scheme it replaces: a bracket at
    // 20 moves to 21.
    data.placeholderStart = static_cast<std::uint32_t>(data.uri.find('['));
    return data;
}

std::string UpgradeToHttps(std::string text) {
    if (text.find("https://") == std::string::npos) {
        common::StringUtils::ReplaceAll(&text, "http://", "https://");
    }
    return text;
}

std::string InsertBeforeExtension(std::string address, const std::string& suffix) {
    const std::string_view beforeQuery =
        std::string_view(address).substr(0, address.find_first_of("?#"));
    const std::size_t scheme = beforeQuery.find("://");
    // Keeps a dot in the host from passing for an extension; a host without a path gives `npos`,
    // which no dot reaches.
    const std::size_t pathStart =
        scheme == std::string::npos ? 0 : beforeQuery.find('/', scheme + 3);
    const std::size_t last = beforeQuery.find_last_of("./");
    if (last != std::string::npos && last >= pathStart && address[last] == '.') {
        address.insert(last, suffix);
    }
    return address;
}

}  // namespace orvex::app::config::uri
