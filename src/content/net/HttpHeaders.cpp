/*
 * Turns the text of Last-Modified, Cache-Control and Retry-After values into seconds. The
 * functions share no state and do not call each other. Both date readers use the classic locale,
 * so that English day and month names are read whatever the locale of the process; one then takes
 * the fields as local time, the other as GMT.
 */
#include "content/net/HttpHeaders.h"

#include <algorithm>
#include <cctype>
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
            // A later directive overwrites an earlier one: "max-age=5, max-age=60" gives 60.
            maxAge = StringUtils::ToInt64(directive.substr(equals + 1));
        }
    }
    return maxAge;
}

std::optional<std::int64_t> parseRetryAfter(std::string_view value, std::int64_t nowSeconds) {
    const std::string text = StringUtils::Trim(value);
    if (text.empty()) {
        return std::nullopt;
    }
    if (std::ranges::all_of(text, [](unsigned char c) { return std::isdigit(c) != 0; })) {
        // Longer than any wait that is kept to.
        return text.size() > 9 ? std::int64_t{999999999} : StringUtils::ToInt64(text);
    }
    std::istringstream date(text + "!");
    date.imbue(std::locale::classic());
    std::tm fields{};
    if (!(date >> std::get_time(&fields, "%a, %d %b %Y %H:%M:%S")) ||
        !std::isspace(static_cast<unsigned char>(date.peek()))) {
        return std::nullopt;
    }
    std::string zone;
    // The added mark proves that the text ends with the zone: "GMT" reads as "GMT!", while "GMT x"
    // reads as "GMT" and is refused.
    if (!(date >> zone) || zone != "GMT!") {
        return std::nullopt;
    }
    const std::time_t seconds = timegm(&fields);
    if (seconds == -1) {
        return std::nullopt;
    }
    // With `nowSeconds` at 1000, a date at 1090 gives 90 and one at 940 gives 0.
    return std::max<std::int64_t>(seconds - nowSeconds, 0);
}

}  // namespace orvex::content::net
