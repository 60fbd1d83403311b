#include "content/net/HttpHeaders.h"

#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

#include "common/StringUtils.h"

namespace orvex::content::net {

using common::StringUtils;

std::optional<std::int64_t> parseLastModified(std::string_view value) {
    // A date that stops early must meet a character that fails it, not the end of the text.
    std::istringstream text(StringUtils::Trim(value) + "!");
    text.imbue(std::locale::classic());
    std::tm fields{};
    if (!(text >> std::get_time(&fields, "%a, %d %b %Y %H:%M:%S"))) {
        return std::nullopt;
    }

    // 0 and -1 have meanings of their own in the index.
    const std::time_t seconds = std::mktime(&fields);
    return seconds == 0 || seconds == -1 ? std::nullopt : std::optional<std::int64_t>(seconds);
}

std::optional<std::int64_t> parseMaxAge(std::string_view value) {
    std::vector<std::string> directives;
    StringUtils::Tokenize(&directives, value, ",");

    std::optional<std::int64_t> maxAge;
    for (const std::string& directive : directives) {
        const std::size_t equals = directive.find('=');
        if (equals != std::string::npos && directive.find("max-age") != std::string::npos) {
            maxAge = StringUtils::ToInt64(directive.substr(equals + 1));
        }
    }
    return maxAge;
}

}  // namespace orvex::content::net
