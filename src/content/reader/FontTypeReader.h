#pragma once

#include "content/reader/TypeReaderToByteArray.h"

namespace orvex::content::reader {

/// Hands the bytes of a font file on, at once, unless they are too few to be one or do not begin
/// as a font file does: an error page in place of the font is no answer to keep.
class FontTypeReader : public TypeReaderToByteArray {
public:
    explicit FontTypeReader(ContentType contentType)
        : TypeReaderToByteArray(std::move(contentType), kMinimumFontLength) {}

    void read(const std::shared_ptr<ByteArray>& bytes, const std::shared_ptr<ICommand>& command,
              ContentCallback callback) override;

private:
    static constexpr std::uint32_t kMinimumFontLength = 1001;
};

}  // namespace orvex::content::reader
