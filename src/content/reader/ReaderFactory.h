#pragma once

#include <memory>
#include <string>

#include "content/reader/ITypeReader.h"

/// Makes type readers. The readers that need a render view add their functions to this namespace
/// from their own library.
namespace orvex::content::factory::ReaderFactory {

/// The reader's content type is always "byteArray".
std::shared_ptr<reader::ITypeReader> CreateReaderToByteArray(const std::string& name = {});

std::shared_ptr<reader::ITypeReader> CreateFontTypeReader(const std::string& contentType);

}  // namespace orvex::content::factory::ReaderFactory
