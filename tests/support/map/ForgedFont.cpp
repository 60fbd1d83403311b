#include "support/map/ForgedFont.h"

#include <algorithm>
#include <map>

namespace orvex::test {
namespace {

/// Big-endian, as every number of a TrueType file is.
class Writer {
public:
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
    std::string take() { return std::move(_bytes); }
    std::size_t size() const { return _bytes.size(); }

private:
    std::string _bytes;
};

// TrueType instructions.
constexpr unsigned kPushOneByte = 0xB0;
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
constexpr std::uint32_t kHeadMagic = 0x5F0F3CF5;
constexpr std::uint32_t kChecksumTarget = 0xB1B0AFBA;
constexpr int kLongOffsets = 1;
constexpr unsigned kWindows = 3;
constexpr unsigned kUnicodeFull = 10;
constexpr unsigned kSegmentedCoverage = 12;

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
    if (glyph.contours.empty() && glyph.components.empty()) {
        return {};
    }
    if (!glyph.components.empty()) {
        out.i16(-1).i16(0).i16(0).i16(advance).i16(em);
        for (std::size_t i = 0; i < glyph.components.size(); ++i) {
            const ForgedFont::Component& component = glyph.components[i];
            const bool isShort = fitsByte(component.dx) && fitsByte(component.dy);
            const bool isLast = i + 1 == glyph.components.size();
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

}  // namespace

std::string ForgedFont::bytes() const {
    const auto count = static_cast<unsigned>(glyphs.size());
    std::map<std::string, std::string> tables;

    Writer glyf;
    Writer loca;
    std::size_t maxPoints = 0;
    std::size_t maxContours = 0;
    std::size_t maxComponents = 0;
    std::size_t maxInstructions = 0;
    for (const Glyph& glyph : glyphs) {
        loca.u32(static_cast<std::uint32_t>(glyf.size()));
        glyf.text(glyphBytes(glyph, advance, unitsPerEm));
        while (glyf.size() % 4 != 0) {
            glyf.u8(0);
        }
        std::size_t points = 0;
        for (const auto& contour : glyph.contours) {
            points += contour.size();
        }
        maxPoints = std::max(maxPoints, points);
        maxContours = std::max(maxContours, glyph.contours.size());
        maxComponents = std::max(maxComponents, glyph.components.size());
        maxInstructions = std::max(maxInstructions, glyph.instructions.size());
    }
    loca.u32(static_cast<std::uint32_t>(glyf.size()));
    tables["glyf"] = glyf.take();
    tables["loca"] = loca.take();

    Writer head;
    head.u32(kTrueTypeVersion).u32(kTrueTypeVersion).u32(0).u32(kHeadMagic);
    head.u16(0).u16(static_cast<unsigned>(unitsPerEm));
    head.u32(0).u32(0).u32(0).u32(0);  // created and modified
    head.i16(0).i16(-unitsPerEm / 4).i16(advance).i16(unitsPerEm);
    head.u16(0).u16(8).i16(2).i16(kLongOffsets).i16(0);
    tables["head"] = head.take();

    Writer hhea;
    hhea.u32(kTrueTypeVersion).i16(unitsPerEm * 3 / 4).i16(-unitsPerEm / 4).i16(0);
    hhea.u16(static_cast<unsigned>(advance)).i16(0).i16(0).i16(advance);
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
    maxp.u16(static_cast<unsigned>(std::min<std::size_t>(maxPoints * maxComponents, 0xFFFF)));
    maxp.u16(static_cast<unsigned>(std::min<std::size_t>(maxContours * maxComponents, 0xFFFF)));
    maxp.u16(2).u16(static_cast<unsigned>(twilightPoints)).u16(0);
    maxp.u16(static_cast<unsigned>(functionDefs)).u16(0).u16(static_cast<unsigned>(stackElements));
    maxp.u16(static_cast<unsigned>(maxInstructions)).u16(static_cast<unsigned>(maxComponents));
    maxp.u16(static_cast<unsigned>(componentDepth));
    tables["maxp"] = maxp.take();

    std::vector<std::pair<char32_t, std::uint16_t>> sorted = characters;
    // A character may be mapped only once.
    std::ranges::stable_sort(sorted, {}, &std::pair<char32_t, std::uint16_t>::first);
    const auto repeated =
        std::ranges::unique(sorted, {}, &std::pair<char32_t, std::uint16_t>::first);
    sorted.erase(repeated.begin(), repeated.end());
    constexpr unsigned kHeaderBytes = 16;
    constexpr unsigned kGroupBytes = 12;
    Writer cmap;
    cmap.u16(0).u16(1).u16(kWindows).u16(kUnicodeFull).u32(12);
    cmap.u16(kSegmentedCoverage).u16(0);
    cmap.u32(static_cast<std::uint32_t>(kHeaderBytes + kGroupBytes * sorted.size()));
    cmap.u32(0).u32(static_cast<std::uint32_t>(sorted.size()));
    for (const auto& [character, glyph] : sorted) {
        cmap.u32(character).u32(character).u32(glyph);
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
        std::ranges::sort(bases);
        std::map<std::vector<std::uint16_t>, unsigned> firstLayers;
        std::vector<std::uint16_t> layers;
        for (const auto& base : bases) {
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
            colr.u16(layer).u16(0);
        }
        tables["COLR"] = colr.take();
        // Version 0: one palette of one colour, opaque black.
        constexpr std::uint32_t kCpalHeaderBytes = 14;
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

    // The directory, then the tables in the order of their tags, each on a 4-byte boundary.
    const auto tableCount = static_cast<unsigned>(tables.size());
    unsigned power = 1;
    unsigned log = 0;
    while (power * 2 <= tableCount) {
        power *= 2;
        ++log;
    }
    Writer file;
    file.u32(kTrueTypeVersion)
        .u16(tableCount)
        .u16(power * 16)
        .u16(log)
        .u16(tableCount * 16 - power * 16);
    std::size_t offset = 12 + 16 * tables.size();
    std::string body;
    for (const auto& [tag, table] : tables) {
        file.text(tag).u32(checksumOf(table)).u32(static_cast<std::uint32_t>(offset));
        file.u32(static_cast<std::uint32_t>(table.size()));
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
    result.replace(headOffset + kAdjustmentOffset, 4,
                   Writer().u32(kChecksumTarget - checksumOf(result)).take());
    return result;
}

std::string functionsThatCallFourTimes(int levels, const std::string& leaf) {
    Writer out;
    out.u8(kPushOneByte).u8(0).u8(kFunctionDefinition).text(leaf).u8(kEndFunction);
    for (int level = 1; level <= levels; ++level) {
        const auto below = static_cast<unsigned>(level - 1);
        out.u8(kPushOneByte).u8(static_cast<unsigned>(level)).u8(kFunctionDefinition);
        out.u8(kPushFourBytes).u8(below).u8(below).u8(below).u8(below);
        out.u8(kCall).u8(kCall).u8(kCall).u8(kCall).u8(kEndFunction);
    }
    return out.take();
}

std::string callOfFunction(int function) {
    return Writer().u8(kPushOneByte).u8(static_cast<unsigned>(function)).u8(kCall).take();
}

std::string pointZonesTo(bool isTwilight) {
    return Writer().u8(kPushOneByte).u8(isTwilight ? 0 : 1).u8(kSetZonePointers).take();
}

std::string zoneShift(bool isTwilight) {
    return Writer().u8(kPushOneByte).u8(isTwilight ? 0 : 1).u8(kShiftZoneByReference2).take();
}

std::string functionsThatShiftAZone(int levels, bool isTwilight) {
    return functionsThatCallFourTimes(levels, zoneShift(isTwilight));
}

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
    ForgedFont::Glyph& glyph = font.glyphs.emplace_back();
    glyph.isPacked = true;
    glyph.contours = {{{0, 0}, {0, 512}, {512, 512}, {512, 0}}};
    font.characters.emplace_back(U'A', static_cast<std::uint16_t>(font.glyphs.size() - 1));
    font.fontProgram = functionsThatShiftAZone(levels, isTwilight);
    font.functionDefs = levels + 1;
    switch (where) {
        case ZoneShifts::InAGlyphProgram:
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
    font.glyphs.resize(1);
    addZoneShifts(font, where, points, levels);
    font.characters.emplace_back(U'.', 1);
    font.characters.emplace_back(U'?', 1);
    return font.bytes();
}

std::string programThatLifts(const std::vector<int>& points, int pixels) {
    Writer out;
    out.u8(kVectorsToY);
    for (const int point : points) {
        out.u8(kPushOneByte).u8(static_cast<unsigned>(point));
        out.u8(kPushOneWord).u16(static_cast<unsigned>(pixels * kUnitsPerPixel));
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
        font.characters.emplace_back(character, static_cast<std::uint16_t>(font.glyphs.size() - 1));
    }
    return font.bytes();
}

std::string chainOfComposites(int depth) {
    ForgedFont font = fontOfOneLoopingPoint();
    for (int link = 0; link < depth; ++link) {
        // Each refers to the one made before it, the first to the point.
        const auto next = static_cast<std::uint16_t>(font.glyphs.size() - 1);
        font.glyphs.push_back({.components = {{.glyph = next}, {.glyph = next}}});
    }
    font.componentDepth = depth;
    font.characters.emplace_back(U'A', static_cast<std::uint16_t>(font.glyphs.size() - 1));
    return font.bytes();
}

}  // namespace orvex::test
