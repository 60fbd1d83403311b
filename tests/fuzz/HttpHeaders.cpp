// Response headers, a line each, as the downloader reads them from a server, and as the disk
// cache's index keeps them.

#include <algorithm>
#include <string>

#include "Fuzz.h"
#include "common/StringUtils.h"
#include "content/cache/DiskCacheEntity.h"
#include "content/net/HttpHeaders.h"

namespace {

/// 2024-01-01 00:00:00 UTC.
constexpr std::int64_t kNow = 1704067200;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex::content;
    const std::string_view text = orvex::fuzz::textOf(data, size);
    for (std::size_t start = 0; start < text.size();) {
        // A last line without a newline ends at the text's end: for "a:1" the end is 3 and the
        // next start 4, which stops the loop.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Only the first colon splits the line, so a value keeps its own, as in the time of a
        // date.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        const std::string name = orvex::common::StringUtils::ToLowerCase(line.substr(0, colon));
        if (name == "last-modified") {
            net::parseLastModified(line.substr(colon + 1));
        } else if (name == "cache-control") {
            net::parseMaxAge(line.substr(colon + 1));
        } else if (name == "retry-after") {
            // A fixed time instead of the clock makes an input give the same result on each run.
            net::parseRetryAfter(line.substr(colon + 1), kNow);
        }
    }
    // The entity takes the whole text at once, including lines that the loop skipped.
    cache::DiskCacheEntity entity;
    entity.setResponseHeaders(text);
    entity.getResponseHeaderString();
    return 0;
}
