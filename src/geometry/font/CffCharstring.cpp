#include "geometry/font/CffCharstring.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

namespace orvex::geometry::font {
namespace {

using Bytes = std::span<const std::uint8_t>;

std::uint32_t readNumber(Bytes bytes, std::size_t at, std::size_t length) {
    std::uint32_t value = 0;
    for (std::size_t byte = 0; byte < length; ++byte) {
        value = value << 8 | bytes[at + byte];
    }
    return value;
}

/// Whether `length` bytes from `at` lie inside `bytes`.
bool holds(Bytes bytes, std::size_t at, std::size_t length) {
    return at <= bytes.size() && length <= bytes.size() - at;
}

// The operators of a charstring, and those that follow the escape byte.
constexpr unsigned kHorizontalStem = 1;
constexpr unsigned kVerticalStem = 3;
constexpr unsigned kCallSubroutine = 10;
constexpr unsigned kReturn = 11;
constexpr unsigned kEscape = 12;
constexpr unsigned kEndGlyph = 14;
constexpr unsigned kVariationIndex = 15;
constexpr unsigned kBlend = 16;
constexpr unsigned kHorizontalStemWithMasks = 18;
constexpr unsigned kHintMask = 19;
constexpr unsigned kCounterMask = 20;
constexpr unsigned kVerticalStemWithMasks = 23;
constexpr unsigned kShortInteger = 28;
constexpr unsigned kCallGlobalSubroutine = 29;
constexpr unsigned kFirstOperand = 32;
constexpr unsigned kFixed = 255;
/// The operators that draw. Any other of 0 to 31 draws nothing and clears the stack.
constexpr std::array<unsigned, 13> kDrawing{4, 5, 6, 7, 8, 21, 22, 24, 25, 26, 27, 30, 31};

// Of the escaped operators, those that work on the stack, each with how many operands it takes and
// how many it leaves; the rest draw (the flexes) or do nothing, and clear the stack.
struct StackOperator {
    unsigned code;
    std::size_t takes;
    std::size_t leaves;
};
constexpr std::array<StackOperator, 20> kStackOperators{{{3, 2, 1},     // and
                                                         {4, 2, 1},     // or
                                                         {5, 1, 1},     // not
                                                         {9, 1, 1},     // abs
                                                         {10, 2, 1},    // add
                                                         {11, 2, 1},    // sub
                                                         {12, 2, 1},    // div
                                                         {14, 1, 1},    // neg
                                                         {15, 2, 1},    // eq
                                                         {18, 1, 0},    // drop
                                                         {20, 2, 0},    // put
                                                         {21, 1, 1},    // get
                                                         {22, 4, 1},    // ifelse
                                                         {23, 0, 1},    // random
                                                         {24, 2, 1},    // mul
                                                         {26, 1, 1},    // sqrt
                                                         {27, 1, 2},    // dup
                                                         {28, 2, 2},    // exch
                                                         {29, 1, 1},    // index
                                                         {30, 2, 0}}};  // roll
constexpr std::array<unsigned, 4> kEscapedDrawing{34, 35, 36, 37};
constexpr unsigned kRoll = 30;

// The operators of a DICT.
constexpr unsigned kDictCharset = 15;
constexpr unsigned kDictCharStrings = 17;
constexpr unsigned kDictPrivate = 18;
constexpr unsigned kDictSubroutines = 19;
constexpr unsigned kDictVariationIndex = 22;
constexpr unsigned kDictBlend = 23;
constexpr unsigned kDictVariationStore = 24;
constexpr unsigned kDictEscaped = 0x100;
constexpr unsigned kDictCharstringType = kDictEscaped | 6;
constexpr unsigned kDictRegistryOrderingSupplement = kDictEscaped | 30;
constexpr unsigned kDictFontDicts = kDictEscaped | 36;
constexpr unsigned kDictFontDictSelect = kDictEscaped | 37;
constexpr unsigned kType2Charstrings = 2;
/// A DICT's operands of the last time each operator was given, which is what counts.
using Dict = std::map<unsigned, std::vector<double>>;

/// The DICT in `bytes`; empty if it is damaged. An operand that a CFF2 blend makes is not known,
/// and is NaN.
std::optional<Dict> readDict(Bytes bytes, bool isCff2) {
    Dict dict;
    std::vector<double> operands;
    constexpr std::size_t kMaxDictOperands = 513;
    for (std::size_t at = 0; at < bytes.size();) {
        const unsigned byte = bytes[at++];
        constexpr unsigned kReserved = 31;
        if (byte < kShortInteger || byte == kReserved) {
            unsigned op = byte;
            if (byte == kEscape) {
                if (at >= bytes.size()) {
                    return std::nullopt;
                }
                op = kDictEscaped | bytes[at++];
            }
            if (isCff2 && op == kDictBlend) {
                // Its weights aren't read, and no value that this walk needs is ever blended.
                const std::size_t count = operands.empty() || std::isnan(operands.back())
                                              ? operands.size()
                                              : static_cast<std::size_t>(operands.back());
                operands.assign(std::min(count, operands.size()), NAN);
                continue;
            }
            dict[op] = std::exchange(operands, {});
            continue;
        }
        double value = 0;
        if (byte == kShortInteger && holds(bytes, at, 2)) {
            value = static_cast<std::int16_t>(readNumber(bytes, at, 2));
            at += 2;
        } else if (byte == 29 && holds(bytes, at, 4)) {
            value = static_cast<std::int32_t>(readNumber(bytes, at, 4));
            at += 4;
        } else if (byte == 30) {
            // A real, in nibbles, to the nibble 0xF. Only offsets and counts are read, so its
            // value is not needed: it stands as 0.
            while (at < bytes.size() && (bytes[at] & 0x0F) != 0x0F && (bytes[at] >> 4) != 0x0F) {
                ++at;
            }
            if (at++ >= bytes.size()) {
                return std::nullopt;
            }
        } else if (byte >= kFirstOperand && byte <= 246) {
            value = static_cast<int>(byte) - 139;
        } else if (byte >= 247 && byte <= 250 && at < bytes.size()) {
            value = (static_cast<int>(byte) - 247) * 256 + bytes[at++] + 108;
        } else if (byte >= 251 && byte <= 254 && at < bytes.size()) {
            value = -(static_cast<int>(byte) - 251) * 256 - bytes[at++] - 108;
        } else {
            return std::nullopt;
        }
        if (operands.size() >= kMaxDictOperands) {
            return std::nullopt;
        }
        operands.push_back(value);
    }
    return dict;
}

/// The `count` operands of `op` in `dict`, if they are given and are known numbers from 0 up.
std::optional<std::vector<std::uint64_t>> offsetsIn(const Dict& dict, unsigned op,
                                                    std::size_t count) {
    const auto found = dict.find(op);
    if (found == dict.end() || found->second.size() < count) {
        return std::nullopt;
    }
    std::vector<std::uint64_t> values;
    for (std::size_t i = found->second.size() - count; i < found->second.size(); ++i) {
        const double value = found->second[i];
        if (!(value >= 0 && value <= UINT32_MAX)) {
            return std::nullopt;
        }
        values.push_back(static_cast<std::uint64_t>(value));
    }
    return values;
}

/// The bias that is added to a subroutine's number, by how many there are.
std::int64_t biasOf(std::size_t count) {
    constexpr std::size_t kFewSubroutines = 1240;
    constexpr std::size_t kSomeSubroutines = 33900;
    return count < kFewSubroutines ? 107 : count < kSomeSubroutines ? 1131 : 32768;
}

/// The string of each code of the standard encoding, which a `seac` names its two glyphs by: the
/// printable ASCII codes are strings 1 to 95, and these codes the strings from 96 on, in order.
constexpr std::array<std::uint8_t, 54> kStandardCodesFrom96{
    161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175, 177, 178, 179,
    180, 182, 183, 184, 185, 186, 187, 188, 189, 191, 193, 194, 195, 196, 197, 198, 199, 200,
    202, 203, 205, 206, 207, 208, 225, 227, 232, 233, 234, 235, 241, 245, 248, 249, 250, 251};

std::uint32_t standardStringOf(std::uint32_t code) {
    constexpr std::uint32_t kFirstPrintable = 32;
    constexpr std::uint32_t kLastPrintable = 126;
    if (code >= kFirstPrintable && code <= kLastPrintable) {
        return code - kFirstPrintable + 1;
    }
    const auto found = std::ranges::find(kStandardCodesFrom96, code);
    return found == kStandardCodesFrom96.end()
               ? 0
               : static_cast<std::uint32_t>(96 + (found - kStandardCodesFrom96.begin()));
}

}  // namespace

/// One walk of a glyph, which follows FreeType's reading of it: its stack, the stems that it
/// declares, how many bytes each mask takes, and where a subroutine, the glyph or a `seac`'s
/// component ends. Where FreeType stops at an error the walk stops too; where the two might part
/// (a subroutine whose number is computed, stems declared after drawing has begun), the glyph is
/// not known.
class CffCharstrings::Walk {
public:
    Walk(const CffCharstrings& font, const Subfont& subfont, std::uint64_t budget)
        : _font(font), _subfont(subfont), _budget(budget) {}

    CharstringWork run(Bytes charstring) {
        _glyph(charstring, false);
        return _work;
    }

private:
    struct Operand {
        std::int64_t value = 0;  ///< An integer, or 16.16 if not `isInteger`.
        bool isInteger = true;
        bool isKnown = true;
    };
    enum class Next : std::uint8_t { Go, Stop };

    bool _isPast() const { return _work.total() > _budget; }

    /// As FreeType takes an integer off the stack: a 16.16 number rounded, in 16 bits.
    static std::int64_t _integerOf(const Operand& operand) {
        if (operand.isInteger) {
            return operand.value;
        }
        return static_cast<std::int16_t>((static_cast<std::uint32_t>(operand.value) + 0x8000U) >>
                                         16);
    }

    Next _unknown(const char* why) {
        _work.unknown = why;
        return Next::Stop;
    }

    /// Takes the top of the stack into `operand`. Stops where the stack is empty, as FreeType
    /// fails there, and where the value is computed, as not known for `why`.
    Next _popKnown(Operand& operand, const char* why) {
        if (_stack.empty()) {
            return Next::Stop;
        }
        operand = _stack.back();
        _stack.pop_back();
        return operand.isKnown ? Next::Go : _unknown(why);
    }

    /// Walks a glyph's charstring, or a `seac` component's, with stems and masks of its own.
    void _glyph(Bytes charstring, bool isComponent) {
        _stack.clear();
        _stems = 0;
        _isMaskSet = false;
        _hasDrawn = false;
        _hasBlended = false;
        _vsindex = _subfont.vsindex;
        std::vector<std::pair<Bytes, std::size_t>> frames{{charstring, 0}};
        while (!frames.empty() && !_isPast()) {
            auto& [bytes, at] = frames.back();
            if (at >= bytes.size()) {
                // FreeType returns from a subroutine at its end, and ends the glyph at its own.
                if (frames.size() > 1) {
                    frames.pop_back();
                    continue;
                }
                _endGlyph(isComponent);
                break;
            }
            const unsigned byte = bytes[at++];
            if (byte >= kFirstOperand || byte == kShortInteger) {
                if (_operand(bytes, at, byte) == Next::Stop) {
                    break;
                }
                continue;
            }
            ++_work.operators;
            if (byte == kCallSubroutine || byte == kCallGlobalSubroutine) {
                if (_call(frames, byte == kCallGlobalSubroutine) == Next::Stop) {
                    break;
                }
                continue;
            }
            if (byte == kReturn || byte == kEndGlyph) {
                if (_font._isCff2) {
                    _unknown("an operator that CFF2 has not");
                    break;
                }
                if (byte == kEndGlyph) {
                    _endGlyph(isComponent);
                    break;
                }
                if (frames.size() == 1) {
                    break;  // FreeType fails a return from the glyph itself
                }
                frames.pop_back();
                continue;
            }
            if (_operator(byte, bytes, at) == Next::Stop) {
                break;
            }
        }
        // The first hint map, built as the glyph starts to draw.
        _work.maskedStems += _stems;
    }

    Next _operand(Bytes bytes, std::size_t& at, unsigned byte) {
        Operand operand;
        if (byte == kShortInteger) {
            if (!holds(bytes, at, 2)) {
                return Next::Stop;
            }
            operand.value = static_cast<std::int16_t>(readNumber(bytes, at, 2));
            at += 2;
        } else if (byte == kFixed) {
            if (!holds(bytes, at, 4)) {
                return Next::Stop;
            }
            operand.value = static_cast<std::int32_t>(readNumber(bytes, at, 4));
            operand.isInteger = false;
            at += 4;
        } else if (byte <= 246) {
            operand.value = static_cast<int>(byte) - 139;
        } else {
            if (at >= bytes.size()) {
                return Next::Stop;
            }
            const int next = bytes[at++];
            operand.value = byte <= 250 ? (static_cast<int>(byte) - 247) * 256 + next + 108
                                        : -(static_cast<int>(byte) - 251) * 256 - next - 108;
        }
        const std::size_t most = _font._isCff2 ? kMaxCff2Operands : kMaxOperands;
        if (_stack.size() >= most) {
            return Next::Stop;  // FreeType fails a push onto a full stack
        }
        _stack.push_back(operand);
        return Next::Go;
    }

    Next _call(std::vector<std::pair<Bytes, std::size_t>>& frames, bool isGlobal) {
        Operand number;
        if (_popKnown(number, "a subroutine whose number is computed") == Next::Stop) {
            return Next::Stop;
        }
        if (frames.size() > static_cast<std::size_t>(kMaxSubroutineNesting)) {
            return _unknown("subroutines nested too deep");
        }
        const Index& subroutines = isGlobal ? _font._globalSubroutines : _subfont.subroutines;
        const std::int64_t index = _integerOf(number) + biasOf(subroutines.count);
        if (index < 0 || static_cast<std::uint64_t>(index) >= subroutines.count) {
            return Next::Stop;
        }
        const auto body = _font._element(subroutines, static_cast<std::size_t>(index));
        if (!body) {
            return _unknown("a subroutine out of its bytes");
        }
        frames.emplace_back(*body, 0);
        return Next::Go;
    }

    Next _operator(unsigned byte, Bytes bytes, std::size_t& at) {
        if (byte == kHorizontalStem || byte == kVerticalStem || byte == kHorizontalStemWithMasks ||
            byte == kVerticalStemWithMasks) {
            if (_isMaskSet || _hasDrawn) {
                return _unknown("stems declared after its hint mask or its drawing");
            }
            _stems += _stack.size() / 2;
            _stack.clear();
            return Next::Go;
        }
        if (byte == kHintMask || byte == kCounterMask) {
            return _mask(byte == kHintMask, bytes, at);
        }
        if (byte == kEscape) {
            if (at >= bytes.size()) {
                return Next::Stop;
            }
            return _escaped(bytes[at++]);
        }
        if (_font._isCff2 && byte == kVariationIndex) {
            if (_hasBlended || _stack.empty()) {
                return Next::Stop;
            }
            if (!_stack.back().isKnown) {
                return _unknown("a variation index that is computed");
            }
            if (const std::int64_t index = _integerOf(_stack.back()); index >= 0) {
                _vsindex = static_cast<std::uint32_t>(index);
            }
            _stack.clear();
            return Next::Go;
        }
        if (_font._isCff2 && byte == kBlend) {
            return _blend();
        }
        _hasDrawn = _hasDrawn || std::ranges::find(kDrawing, byte) != kDrawing.end();
        _stack.clear();
        return Next::Go;
    }

    Next _mask(bool isHintMask, Bytes bytes, std::size_t& at) {
        if (_stack.size() > 1 && (_isMaskSet || _hasDrawn)) {
            return _unknown("stems declared after its hint mask or its drawing");
        }
        // Operands before a mask are vertical stems.
        _stems += _stack.size() / 2;
        _stack.clear();
        _isMaskSet = _isMaskSet || isHintMask;
        if (_stems > kMaxStems) {
            return Next::Stop;
        }
        _work.maskedStems += _stems;
        const std::size_t length = (_stems + 7) / 8;
        if (!holds(bytes, at, length)) {
            return Next::Stop;
        }
        at += length;
        return Next::Go;
    }

    Next _escaped(unsigned code) {
        if (const auto found = std::ranges::find(kStackOperators, code, &StackOperator::code);
            found != kStackOperators.end()) {
            // What they leave is not followed: a subroutine called by it is not known.
            const std::size_t taken = std::min(found->takes, _stack.size());
            _stack.resize(_stack.size() - taken);
            if (code == kRoll) {
                for (Operand& operand : _stack) {
                    operand.isKnown = false;
                }
            }
            const std::size_t most = _font._isCff2 ? kMaxCff2Operands : kMaxOperands;
            for (std::size_t left = 0; left < found->leaves; ++left) {
                if (_stack.size() >= most) {
                    return Next::Stop;
                }
                _stack.push_back({.isKnown = false});
            }
            return Next::Go;
        }
        _hasDrawn = _hasDrawn || std::ranges::find(kEscapedDrawing, code) != kEscapedDrawing.end();
        _stack.clear();
        return Next::Go;
    }

    /// A CFF2 blend: n values, each with a delta for every region, and n, leave n values.
    Next _blend() {
        Operand count;
        if (_popKnown(count, "a blend of a computed count") == Next::Stop) {
            return Next::Stop;
        }
        const auto regions = _font._regionsOf(_vsindex);
        const std::int64_t values = _integerOf(count);
        if (!regions || values < 0 || static_cast<std::size_t>(values) > kMaxCff2Operands) {
            return Next::Stop;
        }
        const auto blended = static_cast<std::size_t>(values);
        _work.operators += blended * *regions;
        const std::size_t taken = std::min(_stack.size(), blended * (*regions + 1));
        _stack.resize(_stack.size() - taken);
        _stack.resize(_stack.size() + std::min(blended, taken), Operand{.isKnown = false});
        _hasBlended = true;
        return Next::Go;
    }

    /// At the glyph's end, which in CFF may name two glyphs that it is made of, as a `seac` did.
    void _endGlyph(bool isComponent) {
        constexpr std::size_t kSeacOperands = 4;
        if (_font._isCff2 || _stack.size() < kSeacOperands) {
            return;
        }
        if (isComponent) {
            return;  // FreeType fails a component that is made of others
        }
        const Operand accent = _stack[_stack.size() - 1];
        const Operand base = _stack[_stack.size() - 2];
        if (!accent.isKnown || !base.isKnown) {
            _unknown("components whose codes are computed");
            return;
        }
        std::vector<Bytes> components;
        for (const Operand& code : {accent, base}) {
            const std::int64_t value = _integerOf(code);
            constexpr std::int64_t kLastCode = 255;
            if (value < 0 || value > kLastCode) {
                return;
            }
            if (_font._charset == 1 || _font._charset == 2) {
                _unknown("components named by a predefined expert charset");
                return;
            }
            const auto glyph =
                _font._glyphOfCharsetValue(standardStringOf(static_cast<std::uint32_t>(value)));
            if (!glyph) {
                return;
            }
            const auto body = _font._element(_font._charstrings, *glyph);
            if (!body) {
                _unknown("a charstring out of its bytes");
                return;
            }
            components.push_back(*body);
        }
        const std::uint64_t stems = _stems;
        for (const Bytes component : components) {
            _glyph(component, true);
            if (_work.unknown || _isPast()) {
                break;
            }
        }
        // The component walks added their own first maps; the glyph's is added by its caller.
        _stems = stems;
    }

    const CffCharstrings& _font;
    const Subfont& _subfont;
    const std::uint64_t _budget;
    CharstringWork _work;
    std::vector<Operand> _stack;
    std::uint64_t _stems = 0;
    /// Whether a hint mask has been read, after which FreeType takes no more stems.
    bool _isMaskSet = false;
    /// Whether the glyph has begun to draw, after which FreeType may have made its own mask.
    bool _hasDrawn = false;
    bool _hasBlended = false;
    std::uint32_t _vsindex = 0;
};

std::optional<CffCharstrings::Index> CffCharstrings::_readIndex(Bytes table, std::size_t at,
                                                                bool isCff2) {
    const std::size_t countBytes = isCff2 ? 4 : 2;
    if (!holds(table, at, countBytes)) {
        return std::nullopt;
    }
    Index index;
    index.count = readNumber(table, at, countBytes);
    if (index.count == 0) {
        index.end = at + countBytes;
        return index;
    }
    if (!holds(table, at + countBytes, 1)) {
        return std::nullopt;
    }
    index.offSize = table[at + countBytes];
    index.offsets = at + countBytes + 1;
    constexpr std::size_t kMostOffsetBytes = 4;
    if (index.offSize < 1 || index.offSize > kMostOffsetBytes ||
        !holds(table, index.offsets, (index.count + 1) * index.offSize)) {
        return std::nullopt;
    }
    index.data = index.offsets + (index.count + 1) * index.offSize - 1;
    const std::size_t last =
        readNumber(table, index.offsets + index.count * index.offSize, index.offSize);
    if (last < 1 || !holds(table, index.data, last)) {
        return std::nullopt;
    }
    index.end = index.data + last;
    return index;
}

std::optional<Bytes> CffCharstrings::_element(const Index& index, std::size_t element) const {
    if (element >= index.count) {
        return std::nullopt;
    }
    const std::size_t start =
        readNumber(_bytes, index.offsets + element * index.offSize, index.offSize);
    const std::size_t end =
        readNumber(_bytes, index.offsets + (element + 1) * index.offSize, index.offSize);
    if (start < 1 || end < start || index.data + end > index.end) {
        return std::nullopt;
    }
    return _bytes.subspan(index.data + start, end - start);
}

std::optional<CffCharstrings::Subfont> CffCharstrings::_readPrivate(std::uint64_t size,
                                                                    std::uint64_t offset) const {
    Subfont subfont;
    if (size == 0) {
        return subfont;
    }
    if (!holds(_bytes, offset, size)) {
        return std::nullopt;
    }
    const auto dict = readDict(_bytes.subspan(offset, size), _isCff2);
    if (!dict) {
        return std::nullopt;
    }
    if (dict->contains(kDictSubroutines)) {
        const auto at = offsetsIn(*dict, kDictSubroutines, 1);
        const auto subroutines = at ? _readIndex(_bytes, offset + (*at)[0], _isCff2) : std::nullopt;
        if (!subroutines) {
            return std::nullopt;
        }
        subfont.subroutines = *subroutines;
    }
    if (dict->contains(kDictVariationIndex)) {
        const auto index = offsetsIn(*dict, kDictVariationIndex, 1);
        if (!index) {
            return std::nullopt;
        }
        subfont.vsindex = static_cast<std::uint32_t>((*index)[0]);
    }
    return subfont;
}

std::optional<CffCharstrings> CffCharstrings::read(Bytes table, bool isCff2) {
    CffCharstrings font;
    font._bytes = table;
    font._isCff2 = isCff2;
    constexpr std::size_t kHeaderBytes = 4;
    constexpr std::size_t kCff2HeaderBytes = 5;
    if (!holds(table, 0, isCff2 ? kCff2HeaderBytes : kHeaderBytes) ||
        table[0] != (isCff2 ? 2 : 1)) {
        return std::nullopt;
    }
    const std::size_t headerSize = table[2];
    std::optional<Dict> top;
    std::size_t afterTop = 0;
    if (isCff2) {
        const std::size_t length = readNumber(table, 3, 2);
        if (!holds(table, headerSize, length)) {
            return std::nullopt;
        }
        top = readDict(table.subspan(headerSize, length), true);
        afterTop = headerSize + length;
    } else {
        const auto names = _readIndex(table, headerSize, false);
        const auto dicts = names ? _readIndex(table, names->end, false) : std::nullopt;
        const auto strings = dicts ? _readIndex(table, dicts->end, false) : std::nullopt;
        const auto dict = dicts ? font._element(*dicts, 0) : std::nullopt;
        if (!strings || !dict) {
            return std::nullopt;
        }
        top = readDict(*dict, false);
        afterTop = strings->end;
    }
    const auto globals = _readIndex(table, afterTop, isCff2);
    if (!top || !globals) {
        return std::nullopt;
    }
    font._globalSubroutines = *globals;
    if (const auto type = top->find(kDictCharstringType);
        type != top->end() && (type->second.size() != 1 || type->second[0] != kType2Charstrings)) {
        return std::nullopt;
    }
    const auto charstrings = offsetsIn(*top, kDictCharStrings, 1);
    const auto index = charstrings ? _readIndex(table, (*charstrings)[0], isCff2) : std::nullopt;
    if (!index || index->count == 0) {
        return std::nullopt;
    }
    font._charstrings = *index;
    font._isCid = !isCff2 && top->contains(kDictRegistryOrderingSupplement);
    if (const auto charset = offsetsIn(*top, kDictCharset, 1)) {
        font._charset = (*charset)[0];
    }
    if (const auto store = offsetsIn(*top, kDictVariationStore, 1)) {
        font._variations = (*store)[0];
    }
    if (isCff2 || font._isCid) {
        const auto at = offsetsIn(*top, kDictFontDicts, 1);
        const auto dicts = at ? _readIndex(table, (*at)[0], isCff2) : std::nullopt;
        if (!dicts) {
            return std::nullopt;
        }
        for (std::size_t element = 0; element < dicts->count; ++element) {
            const auto bytes = font._element(*dicts, element);
            const auto dict = bytes ? readDict(*bytes, isCff2) : std::nullopt;
            const auto place = dict ? offsetsIn(*dict, kDictPrivate, 2)
                                    : std::optional<std::vector<std::uint64_t>>{};
            const auto subfont = place  ? font._readPrivate((*place)[0], (*place)[1])
                                 : dict ? std::optional<Subfont>{Subfont{}}
                                        : std::nullopt;
            if (!subfont) {
                return std::nullopt;
            }
            font._subfonts.push_back(*subfont);
        }
        if (const auto select = offsetsIn(*top, kDictFontDictSelect, 1)) {
            font._fdSelect = (*select)[0];
        }
    } else {
        const auto place = offsetsIn(*top, kDictPrivate, 2);
        const auto subfont =
            place ? font._readPrivate((*place)[0], (*place)[1]) : std::optional<Subfont>{Subfont{}};
        if (!subfont) {
            return std::nullopt;
        }
        font._subfonts.push_back(*subfont);
    }
    return font;
}

const CffCharstrings::Subfont* CffCharstrings::_subfontOf(std::uint32_t glyph) const {
    if (_subfonts.size() == 1 || _fdSelect == 0) {
        return _subfonts.empty() ? nullptr : &_subfonts.front();
    }
    if (!holds(_bytes, _fdSelect, 1)) {
        return nullptr;
    }
    std::size_t subfont = 0;
    const unsigned format = _bytes[_fdSelect];
    const std::size_t at = _fdSelect + 1;
    if (format == 0) {
        if (!holds(_bytes, at + glyph, 1)) {
            return nullptr;
        }
        subfont = _bytes[at + glyph];
    } else if (format == 3 || format == 4) {
        // Ranges, each from its first glyph to the next's, then the end.
        const std::size_t glyphBytes = format == 3 ? 2 : 4;
        const std::size_t indexBytes = format == 3 ? 1 : 2;
        if (!holds(_bytes, at, glyphBytes)) {
            return nullptr;
        }
        const std::size_t ranges = readNumber(_bytes, at, glyphBytes);
        const std::size_t range = glyphBytes + indexBytes;
        if (!holds(_bytes, at + glyphBytes, ranges * range + glyphBytes)) {
            return nullptr;
        }
        for (std::size_t i = 0; i < ranges; ++i) {
            const std::size_t record = at + glyphBytes + i * range;
            const std::uint32_t first = readNumber(_bytes, record, glyphBytes);
            const std::uint32_t next = readNumber(_bytes, record + range, glyphBytes);
            if (glyph >= first && glyph < next) {
                subfont = readNumber(_bytes, record + glyphBytes, indexBytes);
                break;
            }
        }
    } else {
        return nullptr;
    }
    return subfont < _subfonts.size() ? &_subfonts[subfont] : nullptr;
}

std::optional<std::uint32_t> CffCharstrings::_glyphOfCharsetValue(std::uint32_t value) const {
    const std::size_t glyphs = _charstrings.count;
    // The predefined charset of the standard strings names glyph n by string n.
    constexpr std::size_t kStandardCharsetGlyphs = 229;
    if (_charset == 0) {
        return value < std::min(glyphs, kStandardCharsetGlyphs) ? std::optional(value)
                                                                : std::nullopt;
    }
    if (_charset <= 2 || !holds(_bytes, _charset, 1)) {
        return std::nullopt;
    }
    // Glyph 0 is named by string 0; the others in order, one by one or in ranges.
    if (value == 0) {
        return 0;
    }
    const unsigned format = _bytes[_charset];
    std::size_t at = _charset + 1;
    for (std::uint32_t glyph = 1; glyph < glyphs;) {
        if (format == 0) {
            if (!holds(_bytes, at, 2)) {
                return std::nullopt;
            }
            if (readNumber(_bytes, at, 2) == value) {
                return glyph;
            }
            at += 2;
            ++glyph;
        } else if (format == 1 || format == 2) {
            const std::size_t leftBytes = format == 1 ? 1 : 2;
            if (!holds(_bytes, at, 2 + leftBytes)) {
                return std::nullopt;
            }
            const std::uint32_t first = readNumber(_bytes, at, 2);
            const std::uint32_t left = readNumber(_bytes, at + 2, leftBytes);
            if (value >= first && value - first <= left && glyph + (value - first) < glyphs) {
                return glyph + (value - first);
            }
            glyph += left + 1;
            at += 2 + leftBytes;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> CffCharstrings::_regionsOf(std::uint32_t vsindex) const {
    // A length, then the store: its format, where its regions are, and its variation data.
    constexpr std::size_t kStoreHeader = 2 + 2 + 4;
    const std::size_t store = _variations + 2;
    if (_variations == 0 || !holds(_bytes, _variations, kStoreHeader + 2)) {
        return std::nullopt;
    }
    const std::uint32_t count = readNumber(_bytes, store + 6, 2);
    if (vsindex >= count || !holds(_bytes, store + 8 + 4 * std::size_t{vsindex}, 4)) {
        return std::nullopt;
    }
    const std::size_t data = store + readNumber(_bytes, store + 8 + 4 * std::size_t{vsindex}, 4);
    // Its items, how many of their deltas are of 16 bits, then how many regions it weighs.
    if (!holds(_bytes, data, 6)) {
        return std::nullopt;
    }
    return readNumber(_bytes, data + 4, 2);
}

CharstringWork CffCharstrings::walk(std::uint32_t index, std::uint64_t budget) const {
    std::uint32_t glyph = index;
    if (_isCid && _charset > 2 && index != 0) {
        // In a bare CFF of CIDs FreeType is asked for a CID, which its charset maps to a glyph.
        const auto found = _glyphOfCharsetValue(index);
        if (!found) {
            return {};
        }
        glyph = *found;
    }
    const Subfont* subfont = _subfontOf(glyph);
    if (!subfont || glyph >= _charstrings.count) {
        return {};
    }
    const auto charstring = _element(_charstrings, glyph);
    if (!charstring) {
        return {.unknown = "a charstring out of its bytes"};
    }
    return Walk(*this, *subfont, budget).run(*charstring);
}

std::optional<Bytes> cffTableOf(Bytes file, bool& isCff2) {
    constexpr std::uint32_t kOpenTypeWithCff = 0x4F54544F;  // 'OTTO'
    constexpr std::uint32_t kCollection = 0x74746366;       // 'ttcf'
    constexpr std::uint32_t kCffTag = 0x43464620;           // 'CFF '
    constexpr std::uint32_t kCff2Tag = 0x43464632;          // 'CFF2'
    constexpr std::size_t kDirectoryBytes = 12;
    constexpr std::size_t kRecordBytes = 16;
    isCff2 = false;
    if (!holds(file, 0, 4)) {
        return std::nullopt;
    }
    // A bare CFF begins with its major version, 1, and its header's size.
    constexpr std::size_t kLeastHeader = 4;
    if (file[0] == 1 && file[2] >= kLeastHeader) {
        return file;
    }
    std::size_t directory = 0;
    if (readNumber(file, 0, 4) == kCollection) {
        constexpr std::size_t kFirstFont = 12;
        if (!holds(file, kFirstFont, 4)) {
            return std::nullopt;
        }
        directory = readNumber(file, kFirstFont, 4);
    }
    if (!holds(file, directory, kDirectoryBytes) ||
        readNumber(file, directory, 4) != kOpenTypeWithCff) {
        return std::nullopt;
    }
    const std::size_t tables = readNumber(file, directory + 4, 2);
    if (!holds(file, directory + kDirectoryBytes, tables * kRecordBytes)) {
        return std::nullopt;
    }
    // FreeType takes the first table of a tag that is not empty, and a CFF2 table before a CFF.
    std::optional<Bytes> cff;
    for (std::size_t table = 0; table < tables; ++table) {
        const std::size_t record = directory + kDirectoryBytes + table * kRecordBytes;
        const std::uint32_t tag = readNumber(file, record, 4);
        const std::size_t offset = readNumber(file, record + 8, 4);
        const std::size_t length = readNumber(file, record + 12, 4);
        const bool isTaken = tag == kCff2Tag ? !isCff2 : tag == kCffTag && !cff;
        if (isTaken && length > 0 && offset <= file.size()) {
            cff = file.subspan(offset);
            isCff2 = tag == kCff2Tag;
        }
    }
    return cff;
}

}  // namespace orvex::geometry::font
