// zlib and gzip streams, as bodies from the network and the disk cache are inflated.

#include "Fuzz.h"
#include "base/compression/Zip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orvex::base::compression::Zip;
    const auto bytes = orvex::base::container::ByteArray::CopyOf(orvex::fuzz::textOf(data, size));
    Zip::CheckAndUncompress(bytes);
    bytes->setPosition(0);
    Zip::Uncompress(bytes.get());
    return 0;
}
