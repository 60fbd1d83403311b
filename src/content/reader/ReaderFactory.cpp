/*
 * Makes readers that are still without a content manager; the first maker ignores the name that it
 * is given, the second hands its content type on.
 */
#include "content/reader/ReaderFactory.h"

#include "content/reader/FontTypeReader.h"
#include "content/reader/TypeReaderToByteArray.h"

namespace orvex::content::factory::ReaderFactory {

std::shared_ptr<reader::ITypeReader> CreateReaderToByteArray(const std::string&) {
    return std::make_shared<reader::TypeReaderToByteArray>();
}

std::shared_ptr<reader::ITypeReader> CreateFontTypeReader(const std::string& contentType) {
    return std::make_shared<reader::FontTypeReader>(contentType);
}

}  // namespace orvex::content::factory::ReaderFactory
