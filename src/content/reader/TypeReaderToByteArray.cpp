/*
 * Answers from within `read`, with no worker and no content manager, by handing on the very object
 * that it was given.
 */
#include "content/reader/TypeReaderToByteArray.h"

namespace orvex::content::reader {

TypeReaderToByteArray::TypeReaderToByteArray() : TypeReaderToByteArray("byteArray", 1) {}

TypeReaderToByteArray::TypeReaderToByteArray(ContentType contentType, std::uint32_t minimumLength)
    : TypeReaderBase(std::move(contentType)),
      _minimumLength(minimumLength),
      _nullData(std::make_shared<ByteArray>()) {}

void TypeReaderToByteArray::read(const std::shared_ptr<ByteArray>& bytes,
                                 const std::shared_ptr<ICommand>&, ContentCallback callback) {
    // With a minimum of 1, length 0 gets `_nullData` and length 1 passes.
    callback(bytes && bytes->getLength() >= _minimumLength ? bytes : _nullData);
}

}  // namespace orvex::content::reader
