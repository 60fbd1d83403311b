#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvex::geometry::font {

/// What FreeType does to run one glyph's charstring, as a walk of it tells.
struct CharstringWork {
    /// The operators run, in the glyph, the subroutines that it calls and the glyphs that it is
    /// made of, each as often as it runs.
    std::uint64_t operators = 0;
    /// The stems that the glyph's hint maps are built of: every stem declared so far, for its first
    /// map and again for each hint and counter mask. FreeType builds a map of them all for each.
    std::uint64_t maskedStems = 0;
    /// Why the walk cannot tell what FreeType would run, or null if it can.
    const char* unknown = nullptr;

    std::uint64_t total() const { return operators + maskedStems; }
};

/// The charstrings of a font's CFF or CFF2 table, with their subroutines, read from the font's
/// bytes so that a glyph can be judged before FreeType runs it. FreeType stops a charstring only at
/// 20 million operators, and each counter mask of a glyph that declares 96 stems has it map them
/// all, so a few bytes of subroutines that call each other can have it run for a minute. Read once
/// for a face and immutable after, so safe on any thread; it reads the bytes that it was made from,
/// which must outlive it.
class CffCharstrings {
public:
    /// The deepest that subroutines may call each other, as the format allows.
    static constexpr int kMaxSubroutineNesting = 10;
    /// The most operands that a charstring's stack holds: 48 in CFF, 513 in CFF2.
    static constexpr std::size_t kMaxOperands = 48;
    static constexpr std::size_t kMaxCff2Operands = 513;
    /// The most stems that FreeType maps: one more is a damaged glyph.
    static constexpr std::uint64_t kMaxStems = 96;

    /// The charstrings of `table`, a CFF or (if `isCff2`) CFF2 table that runs on to the end of the
    /// file that holds it, as FreeType reads it; empty if they can't be read.
    static std::optional<CffCharstrings> read(std::span<const std::uint8_t> table, bool isCff2);

    /// Glyph `index`'s work, walked until it passes `budget`: then the walk stops, and what it has
    /// counted is more than `budget`. `index` is what FreeType is asked to load: a CID in a bare
    /// CFF of CIDs. A glyph that FreeType cannot load costs nothing.
    CharstringWork walk(std::uint32_t index, std::uint64_t budget) const;

    std::size_t glyphCount() const { return _charstrings.count; }
    bool isCff2() const { return _isCff2; }

private:
    struct Index {
        std::size_t count = 0;
        std::size_t offSize = 0;
        std::size_t offsets = 0;  ///< Where the offsets begin.
        std::size_t data = 0;     ///< The byte before the data, which offsets count from.
        std::size_t end = 0;      ///< Just past the data.
    };
    struct Subfont {
        Index subroutines;
        std::uint32_t vsindex = 0;
    };
    class Walk;

    CffCharstrings() = default;
    static std::optional<Index> _readIndex(std::span<const std::uint8_t> table, std::size_t at,
                                           bool isCff2);
    /// Element `element` of `index`: empty if it lies outside the bytes or its offsets are out of
    /// order.
    std::optional<std::span<const std::uint8_t>> _element(const Index& index,
                                                          std::size_t element) const;
    std::optional<Subfont> _readPrivate(std::uint64_t size, std::uint64_t offset) const;
    /// The subfont of glyph `glyph`; empty if FreeType would fail the glyph for it.
    const Subfont* _subfontOf(std::uint32_t glyph) const;
    /// The glyph whose charset value is `value`, as FreeType finds a `seac` component; empty if
    /// none is, or the charset is one of the predefined expert ones.
    std::optional<std::uint32_t> _glyphOfCharsetValue(std::uint32_t value) const;
    /// How many regions a `blend` of variation data `vsindex` weighs; empty if it has none.
    std::optional<std::uint32_t> _regionsOf(std::uint32_t vsindex) const;

    std::span<const std::uint8_t> _bytes;
    bool _isCff2 = false;
    bool _isCid = false;
    Index _charstrings;
    Index _globalSubroutines;
    std::vector<Subfont> _subfonts;
    std::size_t _fdSelect = 0;    ///< 0 if the font has none.
    std::size_t _charset = 0;     ///< Its offset, or 0, 1 or 2 for a predefined one.
    std::size_t _variations = 0;  ///< Of a CFF2's variation store, 0 if it has none.
};

/// The CFF or CFF2 table of `file`, a font as FreeType opens it from memory (face 0 of a
/// collection), running on to the end of the file, with `isCff2` set for CFF2; the whole file if
/// it is a bare CFF. Empty for other fonts, and for a packed font whose tables can't be read in
/// place.
std::optional<std::span<const std::uint8_t>> cffTableOf(std::span<const std::uint8_t> file,
                                                        bool& isCff2);

}  // namespace orvex::geometry::font
