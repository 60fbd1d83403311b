/*
 * Builds font files in memory for tests, as byte strings that a font reader takes as real files.
 * Two of the functions repack an sfnt: one cuts it at its table boundaries into the hexadecimal
 * strings of a Type 42 font, the other copies its tables behind a WOFF header and directory. The
 * third writes a Type 1 font from nothing: it encodes glyph programs, encrypts each one, places
 * them in the private part and encrypts that part again. No state outlives a call, so equal
 * arguments give equal bytes.
 */
#include "support/map/ForgedPostScriptFont.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

namespace orvex::test {
namespace {

/// "uni002E", a glyph name from which FreeType knows the character that it stands for.
std::string glyphNameOf(char32_t character) {
    char name[16];
    // The uni form takes exactly four hexadecimal digits, so characters beyond U+FFFF need the u
    // form: U+1F600 becomes "u01F600".
    std::snprintf(name, sizeof name, character > 0xFFFF ? "u%06X" : "uni%04X",
                  static_cast<unsigned>(character));
    return name;
}

/// The strings in which a Type 42 font carries `sfnt`: its header, its table directory, and each
/// table, as the format asks and FreeType needs.
std::vector<std::string> stringsOf(const std::string& sfnt) {
    // Reads big-endian, as sfnt files are written. There is no bounds check, so the file must at
    // least hold its header and whole directory.
    const auto u16 = [&sfnt](std::size_t at) {
        return static_cast<std::size_t>(static_cast<std::uint8_t>(sfnt[at])) << 8 |
               static_cast<std::uint8_t>(sfnt[at + 1]);
    };
    constexpr std::size_t kHeader = 12;
    constexpr std::size_t kEntry = 16;
    constexpr std::size_t kOffsetInEntry = 8;
    const std::size_t tables = u16(4);
    const std::size_t directoryEnd = kHeader + kEntry * tables;
    // These are the places where a new string begins. With two tables the directory ends at 12 + 2
    // * 16 = 44; if the tables start at 44 and 100 in a file of 160 bytes, the cuts are 0, 12, 44,
    // 100 and 160, which gives strings of 12, 32, 56 and 60 bytes.
    std::vector<std::size_t> starts{0, kHeader, directoryEnd};
    for (std::size_t table = 0; table < tables; ++table) {
        const std::size_t entry = kHeader + kEntry * table + kOffsetInEntry;
        starts.push_back(u16(entry) << 16 | u16(entry + 2));
    }
    starts.push_back(sfnt.size());
    // The directory is ordered by tag, not by offset, so the cuts have to be sorted. A table that
    // starts right after the directory, or two entries that share a table, repeat a cut, which
    // would make an empty string.
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    std::vector<std::string> strings;
    for (std::size_t at = 0; at + 1 < starts.size(); ++at) {
        // Padding between two tables stays with the table before it, so the strings joined
        // together are the whole file again and the directory's offsets still hold.
        strings.push_back(sfnt.substr(starts[at], starts[at + 1] - starts[at]));
    }
    return strings;
}

std::string hexOf(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    constexpr std::size_t kLine = 72;
    std::string hex;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        // Without the cast, a byte above 0x7F could be negative and index outside the digits.
        const auto byte = static_cast<std::uint8_t>(bytes[at]);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
        // Breaks after 36 bytes, which are 72 digits. PostScript ignores white space inside a
        // hexadecimal string.
        if ((at + 1) % (kLine / 2) == 0) {
            hex += '\n';
        }
    }
    return hex;
}

// Type 1 charstring operators.
constexpr char kHorizontalStem = 1;
constexpr char kLineTo = 5;
constexpr char kClosePath = 9;
constexpr char kSideBearingAndWidth = 13;
constexpr char kEndCharacter = 14;
constexpr char kMoveTo = 21;

/// A number of a Type 1 charstring, in its shortest encoding.
std::string type1Number(int value) {
    constexpr int kOneByte = 107;
    constexpr int kTwoBytes = 1131;
    std::string bytes;
    // One byte covers -107 to 107, so 0 is written as 139 and 20 as 159.
    if (value >= -kOneByte && value <= kOneByte) {
        bytes += static_cast<char>(value + 139);
    } else if (value > 0 && value <= kTwoBytes) {
        // The first byte holds the range and the high bits, the second the low eight. For 500, 500
        // - 108 = 392 = 1 * 256 + 136, so the bytes are 248 and 136; -500 differs only in its
        // first byte, 252.
        bytes += static_cast<char>(((value - 108) >> 8) + 247);
        bytes += static_cast<char>((value - 108) & 0xFF);
    } else if (value < 0 && value >= -kTwoBytes) {
        bytes += static_cast<char>(((-value - 108) >> 8) + 251);
        bytes += static_cast<char>((-value - 108) & 0xFF);
    } else {
        const auto word = static_cast<std::uint32_t>(value);
        // 255 announces a 32-bit number in two's complement, highest byte first.
        bytes += '\xFF';
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes += static_cast<char>((word >> shift) & 0xFF);
        }
    }
    return bytes;
}

/// Type 1's encryption, with `key` and `prefix` bytes before the text, as its decoder skips.
std::string encrypted(const std::string& text, std::uint16_t key, int prefix) {
    constexpr std::uint16_t kMultiplier = 52845;
    constexpr std::uint16_t kIncrement = 22719;
    std::string result;
    // The lambda changes `key`, and each cipher byte enters the next key. Prefix and text
    // therefore have to pass through it in order, as one stream.
    const auto put = [&](std::uint8_t plain) {
        const auto cipher = static_cast<std::uint8_t>(plain ^ (key >> 8));
        key = static_cast<std::uint16_t>((cipher + key) * kMultiplier + kIncrement);
        result += static_cast<char>(cipher);
    };
    for (int at = 0; at < prefix; ++at) {
        put(0);
    }
    for (const char byte : text) {
        put(static_cast<std::uint8_t>(byte));
    }
    return result;
}

constexpr std::uint16_t kCharstringKey = 4330;
constexpr std::uint16_t kPrivateKey = 55665;
// Serves both layers of encryption. For the charstrings it must agree with the `/lenIV 4` that
// `type1Font` writes, or a reader would drop the wrong number of bytes.
constexpr int kSkippedBytes = 4;

std::string charstringOf(const std::string& code) {
    return encrypted(code, kCharstringKey, kSkippedBytes);
}

}  // namespace

std::string woffOf(const std::string& sfnt) {
    const auto u16 = [&sfnt](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(sfnt[at])) << 8 |
               static_cast<std::uint8_t>(sfnt[at + 1]);
    };
    const auto u32 = [&u16](std::size_t at) { return u16(at) << 16 | u16(at + 2); };
    std::string bytes;
    const auto put16 = [&bytes](std::uint32_t value) {
        bytes += static_cast<char>((value >> 8) & 0xFF);
        bytes += static_cast<char>(value & 0xFF);
    };
    const auto put32 = [&put16](std::uint32_t value) {
        put16(value >> 16);
        put16(value & 0xFFFF);
    };
    constexpr std::size_t kSfntHeader = 12;
    constexpr std::size_t kSfntEntry = 16;
    constexpr std::uint32_t kWoffHeader = 44;
    constexpr std::uint32_t kWoffEntry = 20;
    // Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
    const auto align = [](std::uint32_t length) { return (length + 3) & ~3u; };
    const std::uint32_t tables = u16(4);
    std::uint32_t sfntSize = static_cast<std::uint32_t>(kSfntHeader + kSfntEntry * tables);
    // The data begins after the header and the directory, so with two tables the first one lies at
    // 44 + 2 * 20 = 84.
    std::uint32_t offset = kWoffHeader + kWoffEntry * tables;
    std::string directory;
    std::string data;
    for (std::uint32_t table = 0; table < tables; ++table) {
        const std::size_t entry = kSfntHeader + kSfntEntry * table;
        const std::uint32_t at = u32(entry + 8);
        const std::uint32_t length = u32(entry + 12);
        // `put32` writes only to `bytes`, so the directory takes its place while an entry is
        // written. The second swap must match this one, for the header is later written to
        // `bytes`, which has to be empty by then.
        std::swap(bytes, directory);
        put32(u32(entry));  // tag
        put32(offset);
        // Equal stored and original lengths are WOFF's sign that a table is not compressed.
        put32(length);  // stored as it is
        put32(length);
        put32(u32(entry + 4));  // checksum
        std::swap(bytes, directory);
        data += sfnt.substr(at, length);
        data.append(align(length) - length, '\0');
        offset += align(length);
        sfntSize += align(length);
    }
    put32(0x774F4646);  // 'wOFF'
    put32(u32(0));      // the sfnt's version
    // After the loop, `offset` has moved past the last padded table and so is the length of the
    // whole file.
    put32(offset);
    put16(tables);
    put16(0);
    put32(sfntSize);
    put16(1);
    put16(0);
    for (int field = 0; field < 5; ++field) {
        put32(0);  // no metadata, no private data
    }
    return bytes + directory + data;
}

std::string type42Of(const ForgedFont& font) {
    std::string charStrings = "/.notdef 0 def\n";
    for (const auto& [character, glyph] : font.characters) {
        charStrings += "/" + glyphNameOf(character) + " " + std::to_string(glyph) + " def\n";
    }
    std::string file = "%!PS-TrueTypeFont-1.0-1.0\n";
    file += "11 dict begin\n";
    file += "/FontName /Forged def\n";
    file += "/FontType 42 def\n";
    file += "/PaintType 0 def\n";
    // A Type 42 glyph is measured in ems, hence the identity matrix; the Type 1 font below has
    // 1000 units to the em and scales by 0.001.
    file += "/FontMatrix [1 0 0 1 0 0] def\n";
    file += "/FontBBox [0 0 1 1] def\n";
    file += "/Encoding StandardEncoding def\n";
    // Each string carries one byte more than its data, which FreeType leaves out.
    file += "/sfnts [\n";
    for (const std::string& part : stringsOf(font.bytes())) {
        file += "<";
        file += hexOf(part);
        file += "00>\n";
    }
    file += "] def\n";
    // One entry more than the characters, for `/.notdef`.
    file += "/CharStrings " + std::to_string(font.characters.size() + 1) + " dict dup begin\n";
    file += charStrings;
    file += "end readonly def\n";
    file += "FontName currentdict end definefont pop\n";
    return file;
}

std::string type1Font(int stems, int moves) {
    constexpr int kWidth = 500;
    constexpr int kSide = 500;
    constexpr int kStemWidth = 20;
    // Operands come before their operator: side bearing 0 and width 500.
    std::string square = type1Number(0) + type1Number(kWidth) + kSideBearingAndWidth;
    // Stems are 20 thick and start 40 apart, at 0, 40, 80 and so on, so they never overlap. From
    // stem 29 on, the position, 1160, is past the two-byte range and takes five bytes.
    for (int stem = 0; stem < stems; ++stem) {
        square += type1Number(stem * kStemWidth * 2) + type1Number(kStemWidth) + kHorizontalStem;
    }
    // Each move is by (0, 0), so it lengthens the program but leaves the square where it was.
    for (int move = 0; move < moves; ++move) {
        square += type1Number(0) + type1Number(0) + kMoveTo;
    }
    square += type1Number(0) + type1Number(0) + kMoveTo;
    // Lines are relative to the pen: right, up, left. Closing the path draws the fourth side.
    square += type1Number(kSide) + type1Number(0) + kLineTo;
    square += type1Number(0) + type1Number(kSide) + kLineTo;
    square += type1Number(-kSide) + type1Number(0) + kLineTo;
    square += kClosePath;
    square += kEndCharacter;
    std::string empty = type1Number(0) + type1Number(kWidth);
    empty += kSideBearingAndWidth;
    empty += kEndCharacter;

    std::string glyphs;
    const auto glyph = [&glyphs](const std::string& name, const std::string& code) {
        const std::string bytes = charstringOf(code);
        // The length counts the encrypted bytes, skipped ones included, because binary data has no
        // end mark. The empty glyph has 5 bytes of code and so is written with 9. Exactly one
        // space may stand between RD and the data.
        glyphs += "/" + name + " " + std::to_string(bytes.size()) + " RD ";
        glyphs += bytes;
        glyphs += " ND\n";
    };
    glyph(".notdef", empty);
    for (const char32_t character : {U'.', U'?', U'A'}) {
        glyph(glyphNameOf(character), square);
    }
    std::string secret = "dup /Private 8 dict dup begin\n";
    secret += "/RD {string currentfile exch readstring pop} executeonly def\n";
    secret += "/ND {noaccess def} executeonly def\n";
    secret += "/NP {noaccess put} executeonly def\n";
    secret += "/MinFeature {16 16} def\n";
    secret += "/password 5839 def\n";
    secret += "/lenIV 4 def\n";
    secret += "/BlueValues [] def\n";
    // The 4 counts `.notdef` and the three characters of the loop above; change them together.
    secret += "2 index /CharStrings 4 dict dup begin\n";
    secret += glyphs;
    secret += "end\nend\nreadonly put\nnoaccess put\n";
    secret += "dup /FontName get exch definefont pop\n";
    secret += "mark currentfile closefile\n";

    std::string file = "%!PS-AdobeFont-1.0: Forged 001.000\n";
    file += "11 dict begin\n";
    file += "/FontInfo 1 dict dup begin /FullName (Forged) readonly def end readonly def\n";
    file += "/FontName /Forged def\n";
    file += "/Encoding StandardEncoding def\n";
    file += "/PaintType 0 def\n";
    file += "/FontType 1 def\n";
    file += "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n";
    file += "/FontBBox {0 0 1000 1000} readonly def\n";
    file += "currentdict end\n";
    file += "currentfile eexec\n";
    // The first encrypted byte is 0xD9, the high byte of the key, since the first plain byte is 0.
    // It is no hexadecimal digit, which tells a reader that this part is binary.
    file += encrypted(secret, kPrivateKey, kSkippedBytes);
    file += "\n";
    // A Type 1 font ends with 512 zeros, here 8 lines of 64, and `cleartomark`, which clears the
    // stack down to the `mark` pushed at the end of the encrypted part.
    constexpr int kZeroLines = 8;
    for (int line = 0; line < kZeroLines; ++line) {
        file.append(64, '0');
        file += '\n';
    }
    file += "cleartomark\n";
    return file;
}

}  // namespace orvex::test
