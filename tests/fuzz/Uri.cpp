// Addresses, as view documents, the host and the services give them.

#include <string>

#include "Fuzz.h"
#include "base/io/PercentEncoding.h"
#include "base/io/Uri.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orvex::base::io::Uri;
    std::string text(orvex::fuzz::textOf(data, size));
    const Uri uri(text);
    uri.getProtocol();
    orvex::base::io::PercentEncode(text);
    Uri::CheckEndSlash(text);
    Uri::CheckScheme(text);
    return 0;
}
