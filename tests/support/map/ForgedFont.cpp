/*
 * Writes font files byte by byte from the description in a ForgedFont: TrueType outlines,
 * composites and programs, or CFF and CFF2 charstrings, with optional names, colour layers and
 * added tables. ForgedFont::bytes() builds each table as a string, collects them by tag, then
 * writes the directory and bodies and lastly sets the checksum adjustment in 'head'. The functions
 * after it fill in a ForgedFont for a given load, such as nested calls, long composites or many
 * layers. Glyph programs call functions by number, so the font program and functionDefs have to
 * match the levels they use. sbixFontOf() goes another way and patches a font read from disk.
 */
#include "support/map/ForgedFont.h"

#include <algorithm>
#include <map>

#include "support/Paths.h"
#include "support/base/TempDirectory.h"

namespace orvex::test {
namespace {

/// Big-endian, as every number of a TrueType file is.
class Writer {
public:
    // Keeps the low 8 bits, and the wider writers are built on it, high byte first: u16(0x1234)
    // gives 12 34, and i16(-1) gives FF FF, its two's complement.
    Writer& u8(unsigned value) {
        _bytes.push_back(static_cast<char>(value & 0xFF));
        return *this;
    }
    Writer& u16(unsigned value) { return u8(value >> 8).u8(value); }
    Writer& u32(std::uint32_t value) { return u16(value >> 16).u16(value & 0xFFFF); }
    Writer& i16(int value) { return u16(static_cast<std::uint16_t>(value)); }
    Writer& text(const std::string& value) {
        _bytes += value;
        return *this;
    }
    // Moves the bytes out, so a size that is still needed has to be read before.
    std::string take() { return std::move(_bytes); }
    std::size_t size() const { return _bytes.size(); }

private:
    std::string _bytes;
};

// TrueType instructions.
constexpr unsigned kPushOneByte = 0xB0;
// The low bits of a push instruction hold the count less one, so this is kPushOneByte + 3.
constexpr unsigned kPushFourBytes = 0xB3;
constexpr unsigned kFunctionDefinition = 0x2C;
constexpr unsigned kEndFunction = 0x2D;
constexpr unsigned kCall = 0x2B;
constexpr unsigned kPushOneWord = 0xB8;
constexpr unsigned kVectorsToY = 0x00;
constexpr unsigned kSetCoordinateFromStack = 0x48;
constexpr unsigned kSetZonePointers = 0x16;
constexpr unsigned kShiftZoneByReference2 = 0x36;
constexpr unsigned kShiftPointByPixels = 0x38;
constexpr unsigned kMultiply = 0x63;
// Programs measure distances in 64ths of a pixel.
constexpr int kUnitsPerPixel = 64;

// Flags of a simple glyph's point, and of a composite's component.
constexpr unsigned kOnCurve = 0x01;
constexpr unsigned kRepeatFlag = 0x08;
constexpr unsigned kSameX = 0x10;
constexpr unsigned kSameY = 0x20;
constexpr unsigned kArgumentsAreWords = 0x0001;
constexpr unsigned kArgumentsAreOffsets = 0x0002;
constexpr unsigned kMoreComponents = 0x0020;

constexpr std::uint32_t kTrueTypeVersion = 0x00010000;
constexpr std::uint32_t kOpenTypeWithCff = 0x4F54544F;  // 'OTTO'
constexpr std::uint32_t kOutlinesOnlyProfile = 0x00005000;
constexpr std::uint32_t kHeadMagic = 0x5F0F3CF5;
constexpr std::uint32_t kChecksumTarget = 0xB1B0AFBA;
constexpr int kLongOffsets = 1;
constexpr unsigned kWindows = 3;
constexpr unsigned kUnicodeFull = 10;
constexpr unsigned kSegmentedCoverage = 12;

// Sums the bytes as big-endian 32-bit words, modulo 2^32, with zeros for the bytes missing from
// the last word: 00 01 02 counts as 0x00010200. The sum of a table is therefore the same with or
// without its padding. For exactly four bytes the sum is the number they hold, which bytes() uses
// to read an offset.
std::uint32_t checksumOf(const std::string& bytes) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            const std::size_t at = i + j;
            word = (word << 8) | (at < bytes.size() ? static_cast<std::uint8_t>(bytes[at]) : 0u);
        }
        sum += word;
    }
    return sum;
}

bool fitsByte(int value) {
    return value >= -128 && value <= 127;
}

std::string glyphBytes(const ForgedFont::Glyph& glyph, int advance, int em) {
    Writer out;
    // A glyph without an outline takes no bytes at all: its two neighbouring offsets in 'loca' are
    // then equal.
    if (glyph.contours.empty() && glyph.components.empty()) {
        return {};
    }
    if (!glyph.components.empty()) {
        // A contour count of -1 marks a composite. Its box is a nominal one, from the origin to
        // the advance and the em, not worked out from the components. Components win over contours
        // if a glyph has both.
        out.i16(-1).i16(0).i16(0).i16(advance).i16(em);
        for (std::size_t i = 0; i < glyph.components.size(); ++i) {
            const ForgedFont::Component& component = glyph.components[i];
            // One flag covers both offsets, so both go in words as soon as one does not fit a
            // signed byte: dx = 200 and dy = 0 take four bytes, dx = 100 and dy = 0 take two.
            const bool isShort = fitsByte(component.dx) && fitsByte(component.dy);
            const bool isLast = i + 1 == glyph.components.size();
            // Each component but the last says that another follows, which is how a reader finds
            // the end of the list.
            out.u16(kArgumentsAreOffsets | (isShort ? 0 : kArgumentsAreWords) |
                    (isLast ? 0 : kMoreComponents));
            out.u16(component.glyph);
            if (isShort) {
                out.u8(static_cast<std::uint8_t>(component.dx))
                    .u8(static_cast<std::uint8_t>(component.dy));
            } else {
                out.i16(component.dx).i16(component.dy);
            }
        }
        return out.take();
    }
    std::int16_t xMin = INT16_MAX;
    std::int16_t yMin = INT16_MAX;
    std::int16_t xMax = INT16_MIN;
    std::int16_t yMax = INT16_MIN;
    for (const auto& contour : glyph.contours) {
        for (const auto& [x, y] : contour) {
            xMin = std::min(xMin, x);
            yMin = std::min(yMin, y);
            xMax = std::max(xMax, x);
            yMax = std::max(yMax, y);
        }
    }
    out.i16(static_cast<int>(glyph.contours.size())).i16(xMin).i16(yMin).i16(xMax).i16(yMax);
    // A contour is given by the index of its last point, counted through the whole glyph: contours
    // of 4 and 3 points give 3 and 6.
    int last = -1;
    for (const auto& contour : glyph.contours) {
        last += static_cast<int>(contour.size());
        out.u16(static_cast<unsigned>(last));
    }
    out.u16(static_cast<unsigned>(glyph.instructions.size())).text(glyph.instructions);
    // Each coordinate is relative to the one before, in two bytes, or packed in none if it is the
    // same.
    std::vector<unsigned> flags;
    std::vector<std::pair<int, int>> deltas;
    std::pair<int, int> previous{0, 0};
    for (const auto& contour : glyph.contours) {
        for (const auto& [x, y] : contour) {
            // The differences run on from one contour into the next, and the first is from the
            // origin. The square (0,0), (0,512), (512,512), (512,0) gives (0,0), (0,512), (512,0),
            // (0,-512); packed, its flags are 0x31, 0x11, 0x21, 0x11.
            deltas.emplace_back(x - previous.first, y - previous.second);
            previous = {x, y};
            const auto& [dx, dy] = deltas.back();
            flags.push_back(kOnCurve | (glyph.isPacked && dx == 0 ? kSameX : 0) |
                            (glyph.isPacked && dy == 0 ? kSameY : 0));
        }
    }
    constexpr std::size_t kMostRepeats = 255;
    for (std::size_t at = 0; at < flags.size();) {
        std::size_t repeats = 0;
        // A run of equal flags is written as the flag and a count of further repeats, which has to
        // fit a byte. So 256 equal flags take two bytes, and the next one starts a new pair.
        while (glyph.isPacked && repeats < kMostRepeats && at + repeats + 1 < flags.size() &&
               flags[at + repeats + 1] == flags[at]) {
            ++repeats;
        }
        out.u8(flags[at] | (repeats > 0 ? kRepeatFlag : 0));
        if (repeats > 0) {
            out.u8(static_cast<unsigned>(repeats));
        }
        at += repeats + 1;
    }
    // The format wants all x differences first and then all y differences. Packed points that lie
    // on the one before them add nothing here, so a glyph can have thousands of them in a few
    // bytes.
    for (const bool isX : {true, false}) {
        for (std::size_t point = 0; point < deltas.size(); ++point) {
            const int delta = isX ? deltas[point].first : deltas[point].second;
            if ((flags[point] & (isX ? kSameX : kSameY)) == 0) {
                out.i16(delta);
            }
        }
    }
    return out.take();
}

// CFF: operators of a DICT and of a charstring.
constexpr unsigned kDictInteger = 29;
constexpr unsigned kDictCharStrings = 17;
constexpr unsigned kDictPrivate = 18;
constexpr unsigned kDictSubroutines = 19;
constexpr unsigned kDictDefaultWidth = 20;
constexpr unsigned kDictVariationStore = 24;
constexpr unsigned kEscape = 12;
constexpr unsigned kDictFontDicts = 36;
constexpr unsigned kCharstringShortInteger = 28;
constexpr unsigned kHorizontalStemsWithMasks = 18;
constexpr unsigned kVerticalStemsWithMasks = 23;
constexpr unsigned kCounterMask = 20;
constexpr unsigned kCallSubroutine = 10;
constexpr unsigned kReturn = 11;
constexpr unsigned kEndGlyph = 14;
constexpr unsigned kMoveTo = 21;
constexpr unsigned kLineTo = 5;

/// A CFF INDEX of `items`, with offsets of 4 bytes; its count is of 4 bytes in CFF2.
std::string indexOf(const std::vector<std::string>& items, bool isCff2) {
    Writer out;
    if (isCff2) {
        out.u32(static_cast<std::uint32_t>(items.size()));
    } else {
        out.u16(static_cast<unsigned>(items.size()));
    }
    // An empty INDEX is its count alone, without an offset size or offsets.
    if (items.empty()) {
        return out.take();
    }
    out.u8(4);
    // Offsets count from the byte before the data, so the first is 1, and there is one more of
    // them than items: items of 3 and 2 bytes give 1, 4 and 6.
    std::uint32_t offset = 1;
    out.u32(offset);
    for (const std::string& item : items) {
        offset += static_cast<std::uint32_t>(item.size());
        out.u32(offset);
    }
    for (const std::string& item : items) {
        out.text(item);
    }
    return out.take();
}

/// DICT operands, each in 5 bytes so that a DICT's length does not depend on them.
std::string dictNumbers(std::initializer_list<std::size_t> values) {
    Writer out;
    for (const std::size_t value : values) {
        out.u8(kDictInteger).u32(static_cast<std::uint32_t>(value));
    }
    return out.take();
}

// Returns the private DICT, and its length in `length`. The subroutines' offset is counted from
// the DICT's own start and so equals its length. That is measured first on a DICT with 0 in its
// place, which is as long because operands have a fixed size: 5 bytes and the operator make 6.
// Without subroutines the DICT holds a default width of 0, which the byte 139 stands for.
std::string privateDictOf(const ForgedFont::Charstrings& font, std::size_t& length) {
    // Its local subroutines follow it.
    const std::string dict = font.localSubroutines.empty()
                                 ? Writer().u8(139).u8(kDictDefaultWidth).take()
                                 : Writer().text(dictNumbers({0})).u8(kDictSubroutines).take();
    length = dict.size();
    return font.localSubroutines.empty()
               ? dict
               : Writer().text(dictNumbers({length})).u8(kDictSubroutines).take();
}

/// In CFF2, one variation data of `regions` regions over one axis.
std::string variationStoreOf(int regions) {
    const auto count = static_cast<unsigned>(regions);
    Writer regionList;
    regionList.u16(1).u16(count);
    for (unsigned region = 0; region < count; ++region) {
        regionList.u16(0).u16(0x4000).u16(0x4000);  // from 0 to 1 at 1, in 2.14
    }
    Writer data;
    // No items and no word-sized deltas, then the regions by index: the data exists to tell how
    // many regions a blend has.
    data.u16(0).u16(0).u16(count);
    for (unsigned region = 0; region < count; ++region) {
        data.u16(region);
    }
    // Format, offset of the region list, count of data and offset of the one data. Both offsets
    // count from here, after the length that goes in front: with one region the list takes 10
    // bytes, so the data is at 22.
    constexpr std::uint32_t kStoreHeader = 2 + 4 + 2 + 4;
    const std::string list = regionList.take();
    Writer store;
    store.u16(1)
        .u32(kStoreHeader)
        .u16(1)
        .u32(kStoreHeader + static_cast<std::uint32_t>(list.size()));
    store.text(list).text(data.take());
    const std::string body = store.take();
    return Writer().u16(static_cast<unsigned>(body.size())).text(body).take();
}

// Lays out a CFF or CFF2 table. The DICTs at the front hold offsets of parts further back, so each
// is first built with zeros to learn its length. That length holds for the final values because
// each operand takes 5 bytes.
std::string cffTableOf(const ForgedFont::Charstrings& font) {
    std::size_t privateLength = 0;
    const std::string privateDict = privateDictOf(font, privateLength);
    const std::string locals = indexOf(font.localSubroutines, font.isCff2);
    const std::string globals = indexOf(font.globalSubroutines, font.isCff2);
    const std::string glyphs = indexOf(font.glyphs, font.isCff2);
    if (!font.isCff2) {
        // The header, then the INDEXes of names, top DICTs, strings and global subroutines.
        constexpr std::size_t kHeaderBytes = 4;
        const std::string names = indexOf({"Forged"}, false);
        const auto topOf = [&](std::size_t charstrings, std::size_t at) {
            return indexOf({Writer()
                                .text(dictNumbers({charstrings}))
                                .u8(kDictCharStrings)
                                .text(dictNumbers({privateLength, at}))
                                .u8(kDictPrivate)
                                .take()},
                           false);
        };
        const std::string strings = indexOf({}, false);
        // The charstrings follow the header and four INDEXes. With no global subroutines these
        // take 17, 28, 2 and 2 bytes, so the charstrings are at 4 + 49 = 53.
        const std::size_t charstrings =
            kHeaderBytes + names.size() + topOf(0, 0).size() + strings.size() + globals.size();
        const std::size_t privateAt = charstrings + glyphs.size();
        return Writer()
            .u8(1)
            .u8(0)
            .u8(kHeaderBytes)
            .u8(4)
            .text(names)
            .text(topOf(charstrings, privateAt))
            .text(strings)
            .text(globals)
            .text(glyphs)
            .text(privateDict)
            .text(locals)
            .take();
    }
    // The header, the top DICT, the global subroutines, the glyphs, the font DICTs, then the
    // private DICT with its subroutines, and the variations.
    constexpr std::size_t kHeaderBytes = 5;
    // In CFF2 the top DICT stands bare, with its length in the header. The variation store's
    // operator is there only if there are regions, so the length has to come from this same
    // function: 13 bytes without regions, 19 with them.
    const auto topOf = [&](std::size_t charstrings, std::size_t fontDicts, std::size_t store) {
        Writer top;
        top.text(dictNumbers({charstrings})).u8(kDictCharStrings);
        top.text(dictNumbers({fontDicts})).u8(kEscape).u8(kDictFontDicts);
        if (font.regions > 0) {
            top.text(dictNumbers({store})).u8(kDictVariationStore);
        }
        return top.take();
    };
    const std::size_t topLength = topOf(0, 0, 0).size();
    const std::size_t charstrings = kHeaderBytes + topLength + globals.size();
    const std::size_t fontDicts = charstrings + glyphs.size();
    // CFF2 reaches the private DICT through a font DICT, so there is an INDEX with one of them.
    const auto fontDictsOf = [&](std::size_t at) {
        return indexOf({Writer().text(dictNumbers({privateLength, at})).u8(kDictPrivate).take()},
                       true);
    };
    const std::size_t privateAt = fontDicts + fontDictsOf(0).size();
    // The store comes last, after the private DICT and the local subroutines that have to follow
    // it directly.
    const std::size_t store = privateAt + privateDict.size() + locals.size();
    return Writer()
        .u8(2)
        .u8(0)
        .u8(kHeaderBytes)
        .u16(static_cast<unsigned>(topLength))
        .text(topOf(charstrings, fontDicts, store))
        .text(globals)
        .text(glyphs)
        .text(fontDictsOf(privateAt))
        .text(privateDict)
        .text(locals)
        .text(font.regions > 0 ? variationStoreOf(font.regions) : std::string())
        .take();
}

}  // namespace

std::string ForgedFont::bytes() const {
    // With charstrings, the number of glyphs is theirs, and `glyphs` reaches neither 'glyf' nor
    // 'loca'.
    const auto count =
        static_cast<unsigned>(charstrings ? charstrings->glyphs.size() : glyphs.size());
    std::map<std::string, std::string> tables;

    Writer glyf;
    Writer loca;
    std::size_t maxPoints = 0;
    std::size_t maxContours = 0;
    std::size_t maxComponents = 0;
    std::size_t maxInstructions = 0;
    for (const Glyph& glyph : glyphs) {
        // An offset is noted before each glyph and once more after the last, so glyph i lies
        // between offsets i and i + 1. The padding below keeps each start on a 4-byte boundary.
        loca.u32(static_cast<std::uint32_t>(glyf.size()));
        glyf.text(glyphBytes(glyph, advance, unitsPerEm));
        while (glyf.size() % 4 != 0) {
            glyf.u8(0);
        }
        std::size_t points = 0;
        for (const auto& contour : glyph.contours) {
            points += contour.size();
        }
        // 'maxp' states the largest of each kind over all glyphs, and readers size their buffers
        // by it.
        maxPoints = std::max(maxPoints, points);
        maxContours = std::max(maxContours, glyph.contours.size());
        maxComponents = std::max(maxComponents, glyph.components.size());
        maxInstructions = std::max(maxInstructions, glyph.instructions.size());
    }
    loca.u32(static_cast<std::uint32_t>(glyf.size()));
    if (charstrings) {
        tables[charstrings->isCff2 ? "CFF2" : "CFF "] = cffTableOf(*charstrings);
    } else {
        // Without 'glyf', 'loca' is still written, with the offsets that the glyphs would have
        // had.
        if (hasGlyphTable) {
            tables["glyf"] = glyf.take();
        }
        tables["loca"] = loca.take();
    }

    Writer head;
    // The third number is the checksum adjustment. It has to stay 0 until the file is put
    // together, as the sums are taken over it.
    head.u32(kTrueTypeVersion).u32(kTrueTypeVersion).u32(0).u32(kHeadMagic);
    head.u16(0).u16(static_cast<unsigned>(unitsPerEm));
    head.u32(0).u32(0).u32(0).u32(0);  // created and modified
    head.i16(0).i16(-unitsPerEm / 4).i16(advance).i16(unitsPerEm);
    head.u16(0).u16(8).i16(2).i16(kLongOffsets).i16(0);
    tables["head"] = head.take();

    Writer hhea;
    hhea.u32(kTrueTypeVersion).i16(unitsPerEm * 3 / 4).i16(-unitsPerEm / 4).i16(0);
    hhea.u16(static_cast<unsigned>(advance)).i16(0).i16(0).i16(advance);
    // The last number says how many glyphs have an advance of their own in 'hmtx'. It is all of
    // them, so the table below holds a full pair for each.
    hhea.i16(1).i16(0).i16(0).i16(0).i16(0).i16(0).i16(0).i16(0).u16(count);
    tables["hhea"] = hhea.take();

    Writer hmtx;
    for (unsigned glyph = 0; glyph < count; ++glyph) {
        hmtx.u16(static_cast<unsigned>(advance)).i16(0);
    }
    tables["hmtx"] = hmtx.take();

    Writer maxp;
    maxp.u32(kTrueTypeVersion).u16(count);
    maxp.u16(static_cast<unsigned>(maxPoints)).u16(static_cast<unsigned>(maxContours));
    // The composite limits are the largest simple glyph times the largest number of components,
    // capped to what 16 bits hold: 4 points and 20000 components give 65535, not 80000.
    maxp.u16(static_cast<unsigned>(std::min<std::size_t>(maxPoints * maxComponents, 0xFFFF)));
    maxp.u16(static_cast<unsigned>(std::min<std::size_t>(maxContours * maxComponents, 0xFFFF)));
    // The first number is the count of zones: 2 includes the twilight zone, whose points come
    // next.
    maxp.u16(2).u16(static_cast<unsigned>(twilightPoints)).u16(0);
    maxp.u16(static_cast<unsigned>(functionDefs)).u16(0).u16(static_cast<unsigned>(stackElements));
    maxp.u16(static_cast<unsigned>(maxInstructions)).u16(static_cast<unsigned>(maxComponents));
    maxp.u16(static_cast<unsigned>(componentDepth));
    // The short profile has a version and a glyph count and nothing else. Charstrings go with it,
    // and a font of outlines can ask for it.
    tables["maxp"] = charstrings || isProfileShort
                         ? Writer().u32(kOutlinesOnlyProfile).u16(count).take()
                         : maxp.take();

    std::vector<std::pair<char32_t, std::uint16_t>> sorted = characters;
    // A character may be mapped only once.
    std::ranges::stable_sort(sorted, {}, &std::pair<char32_t, std::uint16_t>::first);
    const auto repeated =
        std::ranges::unique(sorted, {}, &std::pair<char32_t, std::uint16_t>::first);
    sorted.erase(repeated.begin(), repeated.end());
    // One group for each run of characters that map to glyphs in a row.
    struct Group {
        char32_t first;
        char32_t last;
        std::uint32_t glyph;
    };
    std::vector<Group> groups;
    for (const auto& [character, glyph] : sorted) {
        // A group grows while both the character and the glyph go up by one: A, B, C to 1, 2, 3 is
        // one group, but A and B both to 1 are two.
        if (!groups.empty() && groups.back().last + 1 == character &&
            groups.back().glyph + (groups.back().last - groups.back().first) + 1 == glyph) {
            groups.back().last = character;
        } else {
            groups.push_back({character, character, glyph});
        }
    }
    constexpr unsigned kHeaderBytes = 16;
    constexpr unsigned kGroupBytes = 12;
    Writer cmap;
    // One encoding record, so the subtable starts at 4 + 8 = 12.
    cmap.u16(0).u16(1).u16(kWindows).u16(kUnicodeFull).u32(12);
    cmap.u16(kSegmentedCoverage).u16(0);
    // The subtable's length includes its own header: two groups give 16 + 24 = 40.
    cmap.u32(static_cast<std::uint32_t>(kHeaderBytes + kGroupBytes * groups.size()));
    cmap.u32(0).u32(static_cast<std::uint32_t>(groups.size()));
    for (const Group& group : groups) {
        cmap.u32(group.first).u32(group.last).u32(group.glyph);
    }
    tables["cmap"] = cmap.take();

    if (!fontProgram.empty()) {
        tables["fpgm"] = fontProgram;
    }
    if (!familyName.empty()) {
        // Format 0, one record: the family, for Windows in Unicode, in UTF-16.
        constexpr unsigned kUnicodeBmp = 1;
        constexpr unsigned kEnglish = 0x0409;
        constexpr unsigned kFamily = 1;
        constexpr unsigned kNameHeaderBytes = 6 + 12;
        Writer name;
        name.u16(0).u16(1).u16(kNameHeaderBytes);
        name.u16(kWindows).u16(kUnicodeBmp).u16(kEnglish).u16(kFamily);
        name.u16(static_cast<unsigned>(2 * familyName.size())).u16(0);
        for (const char letter : familyName) {
            // Each char becomes one UTF-16 unit, and the length above is twice the number of
            // chars, so the name should be plain ASCII.
            name.u16(static_cast<unsigned char>(letter));
        }
        tables["name"] = name.take();
    }
    if (!controlValueProgram.empty()) {
        tables["prep"] = controlValueProgram;
    }
    if (controlValues > 0) {
        tables["cvt "] = std::string(2 * static_cast<std::size_t>(controlValues), '\0');
    }
    if (!colorLayers.empty()) {
        // Version 0: the base glyphs in order of their indices, then the layers, which bases
        // with the same layers share.
        std::vector<std::pair<std::uint16_t, std::vector<std::uint16_t>>> bases = colorLayers;
        // Readers look up base glyphs by binary search, so their records have to be in order.
        std::ranges::sort(bases);
        std::map<std::vector<std::uint16_t>, unsigned> firstLayers;
        std::vector<std::uint16_t> layers;
        for (const auto& base : bases) {
            // try_emplace() succeeds for a list of layers not seen before, and then the list is
            // appended. Bases 3 and 4, both with layers {1, 1}, each get first layer 0 and count
            // 2, and two layers are stored instead of four.
            if (firstLayers.try_emplace(base.second, static_cast<unsigned>(layers.size())).second) {
                layers.insert(layers.end(), base.second.begin(), base.second.end());
            }
        }
        constexpr std::uint32_t kColrHeaderBytes = 14;
        constexpr std::uint32_t kBaseBytes = 6;
        Writer colr;
        colr.u16(0).u16(static_cast<unsigned>(bases.size())).u32(kColrHeaderBytes);
        colr.u32(static_cast<std::uint32_t>(kColrHeaderBytes + kBaseBytes * bases.size()));
        colr.u16(static_cast<unsigned>(layers.size()));
        for (const auto& [glyph, parts] : bases) {
            colr.u16(glyph).u16(firstLayers.at(parts)).u16(static_cast<unsigned>(parts.size()));
        }
        for (const std::uint16_t layer : layers) {
            // Each layer takes colour 0, the one entry of the palette below.
            colr.u16(layer).u16(0);
        }
        tables["COLR"] = colr.take();
        // Version 0: one palette of one colour, opaque black.
        constexpr std::uint32_t kCpalHeaderBytes = 14;
        // A palette's colour is stored as blue, green, red and alpha, so the last byte makes it
        // opaque.
        tables["CPAL"] = Writer()
                             .u16(0)
                             .u16(1)
                             .u16(1)
                             .u16(1)
                             .u32(kCpalHeaderBytes)
                             .u16(0)
                             .u32(0x000000FF)
                             .take();
    }

    // insert() keeps what is there, so an added table does not replace one built above under the
    // same tag.
    tables.insert(moreTables.begin(), moreTables.end());

    // The directory, then the tables in the order of their tags, each on a 4-byte boundary.
    const auto tableCount = static_cast<unsigned>(tables.size());
    // The directory's search fields need the largest power of two within the table count, and its
    // logarithm. Ten tables give 8 and 3, so the fields are 128, 3 and 160 - 128 = 32.
    unsigned power = 1;
    unsigned log = 0;
    while (power * 2 <= tableCount) {
        power *= 2;
        ++log;
    }
    Writer file;
    file.u32(charstrings ? kOpenTypeWithCff : kTrueTypeVersion)
        .u16(tableCount)
        .u16(power * 16)
        .u16(log)
        .u16(tableCount * 16 - power * 16);
    // Bodies start after the 12-byte header and a 16-byte record for each table: at 172 for ten
    // tables.
    std::size_t offset = 12 + 16 * tables.size();
    std::string body;
    for (const auto& [tag, table] : tables) {
        file.text(tag).u32(checksumOf(table)).u32(static_cast<std::uint32_t>(offset));
        file.u32(static_cast<std::uint32_t>(table.size()));
        // The record states the table's real length, while the offsets count the padding: 5 bytes
        // are listed as 5 and take up 8.
        std::string padded = table;
        padded.resize((table.size() + 3) / 4 * 4, '\0');
        body += padded;
        offset += padded.size();
    }
    std::string result = file.take() + body;
    // The head table's checksum adjustment makes the whole file sum to a constant.
    // The head table's record in the directory holds its offset after its tag and checksum.
    const std::uint32_t headOffset = checksumOf(result.substr(result.find("head") + 8, 4));
    constexpr std::size_t kAdjustmentOffset = 8;
    // The sum is taken while the field is still 0, and writing the difference from the target then
    // brings the whole file's sum to the target. The directory's sum for 'head' stays the one
    // taken with 0, as the format asks.
    result.replace(headOffset + kAdjustmentOffset, 4,
                   Writer().u32(kChecksumTarget - checksumOf(result)).take());
    return result;
}

// Function 0 runs `leaf`, and each function above calls the one below it four times, so calling
// function n runs the leaf 4^n times: 16 for n = 2. The program grows by just 13 bytes a level.
// Numbers are pushed as single bytes, so `levels` can be at most 255.
std::string functionsThatCallFourTimes(int levels, const std::string& leaf) {
    Writer out;
    out.u8(kPushOneByte).u8(0).u8(kFunctionDefinition).text(leaf).u8(kEndFunction);
    for (int level = 1; level <= levels; ++level) {
        const auto below = static_cast<unsigned>(level - 1);
        out.u8(kPushOneByte).u8(static_cast<unsigned>(level)).u8(kFunctionDefinition);
        // The four numbers are pushed together and each call takes one, so the leaf has to leave
        // the stack as it found it. Three numbers wait at each level above the innermost, which
        // makes the stack up to 3 * levels + 1 deep, besides what the leaf pushes.
        out.u8(kPushFourBytes).u8(below).u8(below).u8(below).u8(below);
        out.u8(kCall).u8(kCall).u8(kCall).u8(kCall).u8(kEndFunction);
    }
    return out.take();
}

std::string callOfFunction(int function) {
    return Writer().u8(kPushOneByte).u8(static_cast<unsigned>(function)).u8(kCall).take();
}

// Points all three zone pointers at zone 0, the twilight zone, or zone 1, the glyph's own points.
std::string pointZonesTo(bool isTwilight) {
    return Writer().u8(kPushOneByte).u8(isTwilight ? 0 : 1).u8(kSetZonePointers).take();
}

// Shifts a whole zone by as much as reference point 2 has moved. That reference is point 0 unless
// a program sets it.
std::string zoneShift(bool isTwilight) {
    return Writer().u8(kPushOneByte).u8(isTwilight ? 0 : 1).u8(kShiftZoneByReference2).take();
}

std::string functionsThatShiftAZone(int levels, bool isTwilight) {
    return functionsThatCallFourTimes(levels, zoneShift(isTwilight));
}

// Adds a glyph for "A" and the functions, and has the program chosen by `where` call the topmost
// one, which shifts the zone 4^levels times. It replaces the font program and functionDefs that
// the font had.
void addZoneShifts(ForgedFont& font, ZoneShifts where, int points, int levels) {
    const bool isTwilight = where != ZoneShifts::InAGlyphProgram;
    // Point 0 moves a pixel first, so that each shift moves the others.
    const std::string program = pointZonesTo(isTwilight) +
                                Writer()
                                    .u8(kPushOneByte)
                                    .u8(0)
                                    .u8(kPushOneWord)
                                    .u16(kUnitsPerPixel)
                                    .u8(kShiftPointByPixels)
                                    .take() +
                                callOfFunction(levels);
    // A reference into font.glyphs: adding another glyph while it is in use would leave it
    // dangling.
    ForgedFont::Glyph& glyph = font.glyphs.emplace_back();
    glyph.isPacked = true;
    glyph.contours = {{{0, 0}, {0, 512}, {512, 512}, {512, 0}}};
    font.characters.emplace_back(U'A', static_cast<std::uint16_t>(font.glyphs.size() - 1));
    font.fontProgram = functionsThatShiftAZone(levels, isTwilight);
    // The functions are numbered from 0 to `levels`, hence one more than `levels`.
    font.functionDefs = levels + 1;
    switch (where) {
        case ZoneShifts::InAGlyphProgram:
            // The added points repeat the last corner, so the shape stays a square. Packed, they
            // cost almost no bytes. With fewer than 4 points the square itself would be cut.
            glyph.contours[0].resize(static_cast<std::size_t>(points), {512, 0});
            glyph.instructions = program;
            break;
        case ZoneShifts::OfTheTwilightInAGlyphProgram:
            glyph.instructions = program;
            break;
        case ZoneShifts::InTheControlValueProgram:
            font.controlValueProgram = program;
            break;
        case ZoneShifts::InTheFontProgram:
            // Appended after the definitions, as a function has to be defined before it is called.
            font.fontProgram += program;
            break;
    }
    if (isTwilight) {
        font.twilightPoints = points;
        font.controlValues = (points + 1) / 2;
    }
}

std::string fontThatShiftsAZone(ZoneShifts where, int points, int levels) {
    ForgedFont font;
    // Glyph 0 is the missing glyph, so the square that is added next is glyph 1, to which "." and
    // "?" are mapped below.
    font.glyphs.resize(1);
    addZoneShifts(font, where, points, levels);
    font.characters.emplace_back(U'.', 1);
    font.characters.emplace_back(U'?', 1);
    return font.bytes();
}

// The shifts are written out one after another, 3 bytes each, so the program needs no functions in
// the font.
std::string zoneShiftsInARow(bool isTwilight, int shifts) {
    std::string program = pointZonesTo(isTwilight) + Writer()
                                                         .u8(kPushOneByte)
                                                         .u8(0)
                                                         .u8(kPushOneWord)
                                                         .u16(kUnitsPerPixel)
                                                         .u8(kShiftPointByPixels)
                                                         .take();
    for (int shift = 0; shift < shifts; ++shift) {
        program += zoneShift(isTwilight);
    }
    return program;
}

// Sets the height of each point to `pixels`, whatever it was and whatever the size of the text. A
// point's number goes in one byte, so it can be at most 255.
std::string programThatLifts(const std::vector<int>& points, int pixels) {
    // A word holds at most 511 pixels; higher ones are the product of two, in 64ths of a pixel.
    constexpr int kMostInAWord = 0x7FFF / kUnitsPerPixel;
    constexpr int kFactor = 1024;
    Writer out;
    out.u8(kVectorsToY);
    for (const int point : points) {
        out.u8(kPushOneByte).u8(static_cast<unsigned>(point));
        if (pixels <= kMostInAWord) {
            out.u8(kPushOneWord).u16(static_cast<unsigned>(pixels * kUnitsPerPixel));
        } else {
            // The multiplication divides by 64 again, as both factors are in 64ths. For 600 pixels
            // the first factor is 2400, and 2400 * 1024 / 64 = 38400 = 600 * 64. It has to fit a
            // signed word as well, which holds up to 8191 pixels.
            out.u8(kPushOneWord)
                .u16(static_cast<unsigned>(pixels * kUnitsPerPixel * kUnitsPerPixel / kFactor));
            out.u8(kPushOneWord).u16(kFactor).u8(kMultiply);
        }
        out.u8(kSetCoordinateFromStack);
    }
    return out.take();
}

ForgedFont fontOfALiftedSquare() {
    constexpr int kTopLeft = 1;
    constexpr int kTopRight = 2;
    constexpr int kLiftedTop = 20;
    ForgedFont font;
    font.glyphs.resize(3);
    // The corners go from bottom left to top left, top right and bottom right, so points 1 and 2
    // are the top.
    font.glyphs[1].contours = {{{0, 0}, {0, 512}, {512, 512}, {512, 0}}};
    font.glyphs[1].instructions = programThatLifts({kTopLeft, kTopRight}, kLiftedTop);
    font.characters = {{U'.', 1}, {U'?', 1}};
    return font;
}

namespace {

/// 4^10 calls: past FreeType's cap of a million instructions for one program.
constexpr int kLevels = 10;

/// A font of the missing glyph and the one-point glyph, which "." shows.
ForgedFont fontOfOneLoopingPoint() {
    ForgedFont font;
    // Glyph 0 is left empty as the missing glyph. Other functions rely on the looping point being
    // glyph 1 and add theirs from 2 on.
    font.glyphs.resize(2);
    font.glyphs[1].contours = {{{100, 100}}};
    font.glyphs[1].instructions = callOfFunction(kLevels);
    font.characters = {{U'.', 1}};
    font.fontProgram = functionsThatCallFourTimes(kLevels);
    font.functionDefs = kLevels + 1;
    return font;
}

}  // namespace

std::string compositeOfHintedLeaves(int references, const std::string& family) {
    ForgedFont font = fontOfOneLoopingPoint();
    font.familyName = family;
    // Each component is the looping point again, so a reader that hints components runs its
    // program once for each reference.
    font.glyphs.push_back({.components = std::vector<ForgedFont::Component>(
                               static_cast<std::size_t>(references), {.glyph = 1})});
    font.characters.emplace_back(U'A', 2);
    return font.bytes();
}

std::string compositesOfHintedLeaves(std::u32string_view characters, int references) {
    ForgedFont font = fontOfOneLoopingPoint();
    for (const char32_t character : characters) {
        font.glyphs.push_back({.components = std::vector<ForgedFont::Component>(
                                   static_cast<std::size_t>(references), {.glyph = 1})});
        // Each character gets a composite of its own, the first being glyph 2. The font already
        // maps ".", and the earliest mapping wins, so a "." among the characters still shows the
        // point.
        font.characters.emplace_back(character, static_cast<std::uint16_t>(font.glyphs.size() - 1));
    }
    return font.bytes();
}

std::string chainOfComposites(int depth) {
    ForgedFont font = fontOfOneLoopingPoint();
    for (int link = 0; link < depth; ++link) {
        // Each refers to the one made before it, the first to the point.
        const auto next = static_cast<std::uint16_t>(font.glyphs.size() - 1);
        // Two references to the glyph before double the leaves at each link: a depth of 3 reaches
        // the point 8 times. With a depth of 0, "A" is the point itself.
        font.glyphs.push_back({.components = {{.glyph = next}, {.glyph = next}}});
    }
    font.componentDepth = depth;
    font.characters.emplace_back(U'A', static_cast<std::uint16_t>(font.glyphs.size() - 1));
    return font.bytes();
}

}  // namespace orvex::test

namespace orvex::test {

// Numbers from -107 to 107 take one byte, the value plus 139: 100 is written as 239. Others take a
// marker and a word: 300 is written as 28, 1, 44.
std::string charstringNumber(int value) {
    constexpr int kOneByte = 107;
    if (value >= -kOneByte && value <= kOneByte) {
        return Writer().u8(static_cast<unsigned>(value + 139)).take();
    }
    return Writer().u8(kCharstringShortInteger).i16(value).take();
}

// A charstring names a subroutine by its index less a bias that depends on how many there are, so
// the count has to be the final one: with 3 subroutines, index 2 is called as -105.
int subroutineNumber(int index, int count) {
    constexpr int kFewSubroutines = 1240;
    constexpr int kSomeSubroutines = 33900;
    const int bias = count < kFewSubroutines ? 107 : count < kSomeSubroutines ? 1131 : 32768;
    return index - bias;
}

std::string cffGlyphOfCounterMasks(int leafMasks, const std::vector<int>& fans, bool isCff2) {
    return cffFontOfCounterMasks(leafMasks, fans, isCff2).bytes();
}

// Builds glyph 1 so that it runs leafMasks times the product of `fans` counter masks through
// nested subroutines: 10 masks and fans of 3 and 4 make 120. Subroutine 0 holds the masks, and
// each entry of `fans` adds a subroutine that calls the one before it that many times.
ForgedFont cffFontOfCounterMasks(int leafMasks, const std::vector<int>& fans, bool isCff2) {
    constexpr int kStems = 96;
    constexpr int kStemsAnOperator = 24;
    // A mask has one bit for each stem, so 12 bytes follow each mask operator. The number has to
    // match the stems declared in the glyph, or the reader would take mask bytes for operators.
    constexpr int kMaskBytes = kStems / 8;
    ForgedFont::Charstrings cff{.isCff2 = isCff2};
    const int subroutines = static_cast<int>(fans.size()) + 1;
    // CFF2 has neither a return nor an end operator: a subroutine or a glyph ends where its bytes
    // do.
    const std::string end = isCff2 ? std::string() : Writer().u8(kReturn).take();
    Writer leaf;
    for (int mask = 0; mask < leafMasks; ++mask) {
        leaf.u8(kCounterMask).text(std::string(kMaskBytes, '\xFF'));
    }
    cff.localSubroutines.push_back(leaf.text(end).take());
    for (std::size_t level = 0; level < fans.size(); ++level) {
        Writer calls;
        for (int call = 0; call < fans[level]; ++call) {
            // Subroutine level + 1 is being written, and `level` is the one below it, as the leaf
            // took index 0.
            calls.text(charstringNumber(subroutineNumber(static_cast<int>(level), subroutines)))
                .u8(kCallSubroutine);
        }
        cff.localSubroutines.push_back(calls.text(end).take());
    }
    // Stems 10 units wide, 20 apart, in four operators of 24 each.
    Writer glyph;
    for (const unsigned stems : {kHorizontalStemsWithMasks, kHorizontalStemsWithMasks,
                                 kVerticalStemsWithMasks, kVerticalStemsWithMasks}) {
        // 24 stems are 48 numbers, the most that a Type 2 charstring may have on its stack, so the
        // 96 stems need four operators.
        for (int stem = 0; stem < kStemsAnOperator; ++stem) {
            glyph.text(charstringNumber(10)).text(charstringNumber(10));
        }
        glyph.u8(stems);
    }
    // Calls the last subroutine, which is the leaf itself if `fans` is empty. It has to come after
    // the stems, as they set the length of the masks.
    glyph.text(charstringNumber(subroutineNumber(subroutines - 1, subroutines)))
        .u8(kCallSubroutine);
    // A triangle from (100, 100), 300 units to the right and then 300 up, so that the glyph has
    // something to draw.
    glyph.text(charstringNumber(100)).text(charstringNumber(100)).u8(kMoveTo);
    glyph.text(charstringNumber(300)).text(charstringNumber(0));
    glyph.text(charstringNumber(0)).text(charstringNumber(300)).u8(kLineTo);
    if (!isCff2) {
        glyph.u8(kEndGlyph);
    }
    // The missing glyph: no bytes in CFF2, but in CFF a charstring still has to end itself.
    const std::string empty = isCff2 ? std::string() : Writer().u8(kEndGlyph).take();
    cff.glyphs = {empty, glyph.take()};
    ForgedFont font;
    font.charstrings = cff;
    font.characters = {{U'A', 1}, {U'.', 1}};
    return font;
}

// The CFF table by itself, without a font file around it, or an empty string for a font of
// outlines.
std::string ForgedFont::bareCff() const {
    return charstrings ? cffTableOf(*charstrings) : std::string();
}

ForgedFont fontOfZigzags(int zigzags, int points, int height, int colorLayers) {
    constexpr int kEm = 16;
    constexpr int kStep = 10;
    ForgedFont font;
    font.unitsPerEm = kEm;
    font.advance = kEm;
    font.glyphs.resize(3);
    std::vector<std::pair<std::int16_t, std::int16_t>> zigzag;
    for (int point = 0; point < points; ++point) {
        // The points go 10 units to the right each time and alternate between 0 and `height`: a
        // height of 5 gives (0,0), (10,5), (20,0), (30,5). With an em of 16, 63 points are almost
        // 39 ems wide. Coordinates are 16-bit, so up to 3277 points fit.
        zigzag.emplace_back(static_cast<std::int16_t>(point * kStep),
                            static_cast<std::int16_t>(point % 2 == 0 ? 0 : height));
    }
    font.glyphs[1].contours = {zigzag};
    for (int copy = 0; copy < zigzags; ++copy) {
        // Each copy is one unit further right than the one before, so no two of them coincide.
        font.glyphs[2].components.push_back({.glyph = 1, .dx = static_cast<std::int16_t>(copy)});
    }
    std::uint16_t shown = 2;
    if (colorLayers > 0) {
        // The coloured glyph is a copy of the composite, and each of its layers is the composite
        // again, so drawing it draws zigzags * colorLayers outlines.
        font.glyphs.push_back(font.glyphs[2]);
        shown = 3;
        font.colorLayers = {
            {shown, std::vector<std::uint16_t>(static_cast<std::size_t>(colorLayers), 2)}};
    }
    font.characters = {{U'A', shown}, {U'.', shown}};
    return font;
}

ForgedFont fontOfLiftedZigzags(int layers, int pixels) {
    constexpr int kPoints = 63;
    ForgedFont font = fontOfZigzags(1, kPoints, 1);
    std::vector<int> tops;
    // The odd points are the tops of the zigzag, 31 of the 63. Lifting them makes the outline as
    // high as `pixels` at any size of text.
    for (int point = 1; point < kPoints; point += 2) {
        tops.push_back(point);
    }
    font.glyphs[1].instructions = programThatLifts(tops, pixels);
    font.glyphs.push_back(font.glyphs[2]);
    // Glyph 3 has the zigzag itself, glyph 1, in each of its layers, not the composite.
    font.colorLayers = {{3, std::vector<std::uint16_t>(static_cast<std::size_t>(layers), 1)}};
    font.characters = {{U'A', 3}, {U'.', 3}};
    return font;
}

ForgedFont fontOfLayeredSquares(int layers, int halfEms, int syllables) {
    constexpr int kEm = 16;
    // The side is in halves of an em: 3 gives 24 units, one and a half ems.
    const auto side = static_cast<std::int16_t>(kEm * halfEms / 2);
    ForgedFont font;
    font.unitsPerEm = kEm;
    font.advance = kEm;
    font.glyphs.resize(2);
    font.glyphs[1].contours = {{{0, 0}, {0, side}, {side, side}, {side, 0}}};
    const std::vector<std::uint16_t> squares(static_cast<std::size_t>(layers), 1);
    const auto addCharacter = [&](char32_t character) {
        // The index is read before the glyph is added. The new glyph has no outline and shows
        // something through its layers alone. They are the same list for each character, which
        // bytes() stores once.
        const auto glyph = static_cast<std::uint16_t>(font.glyphs.size());
        font.glyphs.emplace_back();
        font.characters.emplace_back(character, glyph);
        font.colorLayers.emplace_back(glyph, squares);
    };
    for (char32_t character = U' '; character <= U'~'; ++character) {
        addCharacter(character);
    }
    // Printable ASCII takes glyphs 2 to 96, so the syllables, from the first Hangul one on, start
    // at 97.
    for (int syllable = 0; syllable < syllables; ++syllable) {
        addCharacter(U'\uAC00' + static_cast<char32_t>(syllable));
    }
    return font;
}

// Its 'sbix' is the last table, and holds one strike of 2 glyphs.
std::string sbixFontOf(const std::string& png, int pixelsPerEm) {
    // Puts `png` in place of the picture in a font read from disk. As 'sbix' is the last table,
    // its end can move without changing the offset of another table.
    std::string font = readFile(fixturePath("font/sbix-8192-1bit.ttf"));
    const auto u32At = [&font](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            value = value << 8 | static_cast<std::uint8_t>(font[at + i]);
        }
        return value;
    };
    const auto putU32 = [&font](std::size_t at, std::uint32_t value) {
        for (std::size_t i = 0; i < 4; ++i) {
            font[at + i] = static_cast<char>(value >> (24 - 8 * i));
        }
    };
    constexpr std::size_t kDirectory = 12;
    constexpr std::size_t kRecord = 16;
    std::size_t record = kDirectory;
    // Walks the directory's 16-byte records to the tag. The loop has no other end, so the font has
    // to have the table.
    while (font.compare(record, 4, "sbix") != 0) {
        record += kRecord;
    }
    // A record holds the tag, the checksum, the offset at 8 and the length at 12.
    const std::size_t table = u32At(record + 8);
    // The offset of the first strike comes after 8 bytes of header and counts from the table's
    // start.
    const std::size_t strike = table + u32At(table + 8);
    // The strike's size and resolution, 3 offsets, then glyph 1's origin and kind.
    constexpr std::size_t kGlyphs = 16;
    constexpr std::size_t kPictureHeader = 8;
    const std::size_t picture = strike + kGlyphs + kPictureHeader;
    // Cuts off the old picture but keeps the glyph's origin and kind in front of it.
    font.resize(picture);
    font += png;
    // The third offset is where glyph 1 ends, counted from the strike: a PNG of 100 bytes gives 16
    // + 8 + 100 = 124.
    putU32(strike + 12, static_cast<std::uint32_t>(kGlyphs + kPictureHeader + png.size()));
    // The strike begins with its size.
    font[strike] = static_cast<char>(pixelsPerEm >> 8);
    font[strike + 1] = static_cast<char>(pixelsPerEm & 0xFF);
    // The table's length in the directory has to follow the new picture.
    putU32(record + 12, static_cast<std::uint32_t>(font.size() - table));
    return font;
}

std::string cbdtFontOf(const std::string& png, int width, int height, int pixelsPerEm,
                       bool isEveryCharacter) {
    const auto strikePixels = static_cast<unsigned>(pixelsPerEm);
    constexpr std::uint16_t kPicture = 1;
    ForgedFont font;
    font.unitsPerEm = 1024;
    // Glyph 0 is the missing one, glyph 1 has no outline but a picture, and glyph 2 is a square to
    // compare with or fall back on.
    font.glyphs.resize(3);
    font.glyphs[2].contours = {{{0, 0}, {0, 512}, {512, 512}, {512, 0}}};
    font.characters = {{U'.', 2}, {U'A', kPicture}, {U'B', 2}};
    if (isEveryCharacter) {
        constexpr char32_t kSyllables = 900;
        // All mappings go, so "." and "B" show the picture too and nothing leads to the square any
        // more.
        font.characters.clear();
        for (char32_t character = U' '; character <= U'~'; ++character) {
            font.characters.emplace_back(character, kPicture);
        }
        for (char32_t syllable = 0; syllable < kSyllables; ++syllable) {
            font.characters.emplace_back(U'\uAC00' + syllable, kPicture);
        }
    }

    // Its version, then the picture in format 17: small metrics, the PNG's length and the PNG.
    Writer cbdt;
    cbdt.u16(3).u16(0);
    const auto pictureAt = static_cast<std::uint32_t>(cbdt.size());
    // Height, width, left bearing, top bearing and advance, a byte each, so neither side can be
    // over 255 pixels. A top bearing equal to the height stands the picture on the baseline.
    cbdt.u8(static_cast<unsigned>(height)).u8(static_cast<unsigned>(width));
    cbdt.u8(0).u8(static_cast<unsigned>(height)).u8(static_cast<unsigned>(width));
    cbdt.u32(static_cast<std::uint32_t>(png.size())).text(png);
    // Offsets count from the table's start: a PNG of 100 bytes begins its record at 4 and ends it
    // at 4 + 5 + 4 + 100 = 113.
    const auto pictureEnd = static_cast<std::uint32_t>(cbdt.size());

    // One strike, of the picture's glyph alone, whose one index subtable, of format 1, gives the
    // picture's offsets in 'CBDT'.
    constexpr std::uint32_t kHeaderBytes = 8;
    constexpr std::uint32_t kStrikeBytes = 48;
    constexpr std::uint32_t kArrayBytes = 8;
    // A subtable's header of 8 bytes and two offsets: one for the glyph, and one for where it
    // ends.
    constexpr std::uint32_t kSubtableBytes = 8 + 2 * 4;
    constexpr unsigned kIndexFormat = 1;
    constexpr unsigned kPngWithSmallMetrics = 17;
    constexpr unsigned kBitDepth = 32;
    constexpr unsigned kHorizontal = 1;
    Writer cblc;
    cblc.u16(3).u16(0).u32(1);
    // The index array follows the header and the one strike, at 56. Its size, 24, takes in the
    // subtable.
    cblc.u32(kHeaderBytes + kStrikeBytes).u32(kArrayBytes + kSubtableBytes).u32(1).u32(0);
    // The line metrics, horizontal and then vertical: the ascender, descender, widest advance and
    // caret's slope, then the bearings, all of them 0.
    for (int direction = 0; direction < 2; ++direction) {
        // Each direction takes 12 bytes, these 5 and the 7 zeros. With 16 bytes before the two and
        // 8 after, the strike comes to its 48.
        cblc.u8(strikePixels).u8(0).u8(255).u8(1).u8(0);
        for (int unused = 0; unused < 7; ++unused) {
            cblc.u8(0);
        }
    }
    cblc.u16(kPicture)
        .u16(kPicture)
        .u8(strikePixels)
        .u8(strikePixels)
        .u8(kBitDepth)
        .u8(kHorizontal);
    // The array's one entry covers the picture's glyph alone. Its offset counts from the array's
    // start, and so is the entry's own length.
    cblc.u16(kPicture).u16(kPicture).u32(kArrayBytes);
    // The 0 is the base that the two offsets are added to, so they count from the start of 'CBDT'.
    cblc.u16(kIndexFormat).u16(kPngWithSmallMetrics).u32(0).u32(pictureAt).u32(pictureEnd);

    // bytes() adds these to its own tables and sorts them into the directory by tag.
    font.moreTables["CBDT"] = cbdt.take();
    font.moreTables["CBLC"] = cblc.take();
    return font.bytes();
}

}  // namespace orvex::test
