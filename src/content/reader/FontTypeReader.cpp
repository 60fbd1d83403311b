#include "content/reader/FontTypeReader.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace orvex::content::reader {
namespace {

/// How a font file begins: an OpenType or TrueType file, a collection of them, a compressed one,
/// and a PostScript font, which the renderer names when it refuses it.
constexpr std::array<std::string_view, 9> kFontStarts = {std::string_view("\0\1\0\0", 4),
                                                         "OTTO",
                                                         "true",
                                                         "typ1",
                                                         "ttcf",
                                                         "wOFF",
                                                         "wOF2",
                                                         "%!",
                                                         "\x80\x01"};

bool beginsAsAFont(const ByteArray& bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.getBegin()), bytes.getLength());
    return std::ranges::any_of(kFontStarts,
                               [text](std::string_view start) { return text.starts_with(start); });
}

}  // namespace

void FontTypeReader::read(const std::shared_ptr<ByteArray>& bytes,
                          const std::shared_ptr<ICommand>& command, ContentCallback callback) {
    if (bytes && !beginsAsAFont(*bytes)) {
        callback(getNullData());
        return;
    }
    TypeReaderToByteArray::read(bytes, command, std::move(callback));
}

}  // namespace orvex::content::reader
