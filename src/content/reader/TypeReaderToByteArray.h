#pragma once

#include "content/reader/TypeReaderBase.h"

namespace orvex::content::reader {

/// Hands the body on as it is, at once. Its content type is "byteArray"; its null data, which
/// answers an empty body, is an empty `ByteArray`.
class TypeReaderToByteArray : public TypeReaderBase {
public:
    TypeReaderToByteArray();

    void read(const std::shared_ptr<ByteArray>& bytes, const std::shared_ptr<ICommand>& command,
              ContentCallback callback) override;
    std::shared_ptr<IObject> getNullData() const override { return _nullData; }

protected:
    /// For readers that take a body shorter than `minimumLength` for a failed download.
    TypeReaderToByteArray(ContentType contentType, std::uint32_t minimumLength);

private:
    std::uint32_t _minimumLength;
    std::shared_ptr<ByteArray> _nullData;
};

}  // namespace orvex::content::reader
