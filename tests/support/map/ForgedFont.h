#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex::test {

/// A TrueType font written byte by byte, with only the tables that FreeType needs to open it and
/// load its glyphs: for fonts that real tools would never write. Lengths are font units.
struct ForgedFont {
    /// One reference of a composite glyph, to the glyph `glyph` moved by (`dx`, `dy`).
    struct Component {
        std::uint16_t glyph = 0;
        std::int16_t dx = 0;
        std::int16_t dy = 0;
    };
    /// A glyph of on-curve points, or, if it has components, a composite of them.
    struct Glyph {
        std::vector<std::vector<std::pair<std::int16_t, std::int16_t>>> contours;
        std::vector<Component> components;
        std::string instructions;  ///< Its glyph program.
        /// Whether its points are written as small as the format allows: repeated flags once with
        /// a count, and no bytes for a coordinate that does not move from the point before.
        bool isPacked = false;
    };

    int unitsPerEm = 1024;
    int advance = 512;
    /// Glyph 0 is the missing glyph.
    std::vector<Glyph> glyphs;
    /// Which glyph each character maps to; the first of any that are mapped twice.
    std::vector<std::pair<char32_t, std::uint16_t>> characters;
    /// The colour glyphs: each base glyph with the glyphs of its layers, drawn in black. No
    /// colour tables if empty.
    std::vector<std::pair<std::uint16_t, std::vector<std::uint16_t>>> colorLayers;
    std::string fontProgram;          ///< 'fpgm'; no table if empty.
    std::string controlValueProgram;  ///< 'prep'; no table if empty.
    int controlValues = 0;            ///< The entries of 'cvt ', each 0; no table if none.
    int functionDefs = 0;             ///< What 'maxp' claims.
    int twilightPoints = 0;           ///< What 'maxp' claims.
    int stackElements = 64;           ///< What 'maxp' claims.
    std::string familyName;           ///< In 'name', in ASCII; no table if empty.
    int componentDepth = 1;           ///< What 'maxp' claims.

    /// The file.
    std::string bytes() const;
};

/// The TrueType instructions of a font program that defines functions 0 to `levels`, and of a glyph
/// program that calls the last: function 0 runs `leaf`, nothing by default, and each other one
/// calls the one below it four times, so that one call runs about 4^`levels` instructions of
/// FreeType's interpreter, and `leaf` 4^`levels` times.
std::string functionsThatCallFourTimes(int levels, const std::string& leaf = {});
std::string callOfFunction(int function);

/// Instructions that shift every point of the twilight zone (`isTwilight`) or of the glyph's own by
/// as much as their point 0 has moved, which they first move by a pixel: one instruction that
/// FreeType runs over the whole zone. Before them come those that point every zone to it.
std::string zoneShift(bool isTwilight);
std::string pointZonesTo(bool isTwilight);
/// A font program of the functions of `functionsThatCallFourTimes(levels, zoneShift(...))`.
std::string functionsThatShiftAZone(int levels, bool isTwilight);

/// Where a font's programs shift a zone 4^`levels` times, and which: the glyph zone of a glyph of
/// `points` points, or a twilight zone of `points` points (which 'cvt ' entries of half as many
/// allow) in that glyph's program, the control value program or the font program.
enum class ZoneShifts : std::uint8_t {
    InAGlyphProgram,
    OfTheTwilightInAGlyphProgram,
    InTheControlValueProgram,
    InTheFontProgram,
};
/// Has `font`, which has no font program, shift a zone as `where` says. The glyph, a square of
/// half an em with `points` points in all, or else of 4, is added, and shows "A".
void addZoneShifts(ForgedFont& font, ZoneShifts where, int points, int levels);
/// A font of that glyph alone, which "." and "?" show too.
std::string fontThatShiftsAZone(ZoneShifts where, int points, int levels);

/// A glyph program that moves each of `points` to `pixels` above the baseline, at any size.
std::string programThatLifts(const std::vector<int>& points, int pixels);

/// A font whose glyph 1, which "." and "?" show, is a square of half an em whose glyph program
/// lifts its top to 20 pixels: hinted at 20 pixels a side it is 10 wide and 20 high, and unhinted
/// 10 by 10. Glyph 2 is empty.
ForgedFont fontOfALiftedSquare();

/// A font whose "A" is a composite of `references` references to one glyph of one point, whose
/// glyph program runs more instructions than FreeType's interpreter allows a program: each costs
/// that cap, and the composite as many times over. "." is that glyph alone. The font names itself
/// `family`, if there is one.
std::string compositeOfHintedLeaves(int references, const std::string& family = {});

/// A font whose every one of `characters` is a composite of its own, of `references` references to
/// the one-point glyph of `compositeOfHintedLeaves`.
std::string compositesOfHintedLeaves(std::u32string_view characters, int references);

/// A font whose "A" is the first of a chain of `depth` composites, each of which refers twice to
/// the next, and the last twice to the one-point glyph of `compositeOfHintedLeaves`: 2^`depth`
/// leaves.
std::string chainOfComposites(int depth);

}  // namespace orvex::test
