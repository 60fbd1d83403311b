#pragma once

#include "content/reader/TypeReaderToByteArray.h"

namespace orvex::content::reader {

/// Hands the bytes of a font file on, at once, unless they are too few to be one.
class FontTypeReader : public TypeReaderToByteArray {
public:
    explicit FontTypeReader(ContentType contentType)
        : TypeReaderToByteArray(std::move(contentType), kMinimumFontLength) {}

private:
    static constexpr std::uint32_t kMinimumFontLength = 1001;
};

}  // namespace orvex::content::reader
