#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex::test {

/// A TrueType or CFF font written byte by byte, with only the tables that FreeType needs to open it
/// and load its glyphs: for fonts that real tools would never write. Lengths are font units.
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
    /// Whether 'maxp' is of version 0.5, which claims only the number of glyphs and leaves every
    /// other limit at 0, as a font of CFF outlines has it.
    bool isProfileShort = false;
    /// Whether 'glyf' is written. Without it, 'loca' points into a table that is not there.
    bool hasGlyphTable = true;
    /// Tables written as they stand, by their tags, besides those made from the fields above.
    std::map<std::string, std::string> moreTables;

    /// The charstrings of a font of CFF outlines, in place of `glyphs`: one for each glyph, and
    /// the subroutines that they call, in the order of their numbers before the bias.
    struct Charstrings {
        bool isCff2 = false;
        std::vector<std::string> glyphs;
        std::vector<std::string> globalSubroutines;
        std::vector<std::string> localSubroutines;
        /// In CFF2, how many regions the variations of its one variation data weigh; it has no
        /// variations if 0.
        int regions = 0;
    };
    std::optional<Charstrings> charstrings;

    /// The file.
    std::string bytes() const;
    /// Its CFF or CFF2 table alone, which FreeType opens as a font of its own.
    std::string bareCff() const;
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
/// Instructions that point every zone to the twilight zone (`isTwilight`) or the glyph's, move its
/// point 0 by a pixel, and then shift the whole zone `shifts` times, one after another: a program
/// that neither jumps nor calls.
std::string zoneShiftsInARow(bool isTwilight, int shifts);

/// A glyph program that moves each of `points` to `pixels` (at most 8191) above the baseline, at
/// any size.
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

/// A number of a charstring, in its shortest encoding from the one byte of -107 to 107 up to the
/// three bytes of 16 bits.
std::string charstringNumber(int value);
/// The number by which a charstring calls subroutine `index` of `count`, after the bias.
int subroutineNumber(int index, int count);

/// A font whose "A" (and ".") is a CFF glyph that declares 96 stems and then calls a tree of
/// subroutines: subroutine k calls subroutine k - 1 `fans[k - 1]` times, and subroutine 0, the
/// leaf, is `leafMasks` counter masks. So FreeType maps the 96 stems `leafMasks` times the fans'
/// product. In CFF2 if `isCff2`.
std::string cffGlyphOfCounterMasks(int leafMasks, const std::vector<int>& fans,
                                   bool isCff2 = false);
ForgedFont cffFontOfCounterMasks(int leafMasks, const std::vector<int>& fans, bool isCff2 = false);

/// A font of an em of 16 units whose glyph 1 is a zigzag of `points` points, each edge of which
/// runs the glyph's whole height of `height` units, and whose "A" (and "."), glyph 2, is a
/// composite of `zigzags` of them side by side. With `colorLayers`, "A" is glyph 3 in colour, of
/// that many layers each glyph 2.
ForgedFont fontOfZigzags(int zigzags, int points = 63, int height = 750, int colorLayers = 0);
/// A font whose "A" (and "."), glyph 3, is a colour glyph of `layers` layers, each glyph 1: a flat
/// zigzag of 63 points, of an em of 16 units, whose glyph program lifts every other point to
/// `pixels` above the baseline, so that its edges run that high when it is hinted.
ForgedFont fontOfLiftedZigzags(int layers, int pixels);
/// A font of an em of 16 units whose glyph 1 is a square of `halfEms` / 2 em, and whose every
/// character (the printable ASCII and the first `syllables` Hangul syllables) is a colour glyph of
/// its own, of `layers` layers each that square: what FreeType composes over the whole square once
/// for each layer.
ForgedFont fontOfLayeredSquares(int layers = 16, int halfEms = 255, int syllables = 900);

/// The fixture `sbix-8192-1bit.ttf`, whose every character is its one picture, that of glyph 1,
/// with that picture replaced by `png`, in its one strike, of `pixelsPerEm`: the one size that it
/// can be drawn at.
std::string sbixFontOf(const std::string& png, int pixelsPerEm = 20);

/// A font of one strike of colour bitmaps ('CBLC' and 'CBDT') at `pixelsPerEm`, the one size that
/// it can be drawn at, whose glyph 1 is `png` with the small metrics of a picture of `width` x
/// `height`, each at most 255. Its A is that picture, and its full stop and B a square outline;
/// with `isEveryCharacter`, every printable ASCII character and the first 900 Hangul syllables are
/// the picture.
std::string cbdtFontOf(const std::string& png, int width, int height, int pixelsPerEm = 20,
                       bool isEveryCharacter = false);

}  // namespace orvex::test
