/*
 * Joins a pattern and its optional symbol into one image, then places that image in an atlas.
 * `makeImage` has to run before `build`, which paints the joined image and works out the texture
 * coordinates of both parts.
 */
#include "geometry/style/pattern/Pattern.h"

#include <algorithm>

#include "geometry/style/Baking.h"

namespace orvex::geometry::style::pattern {
namespace {

using image::ImageData;

constexpr int kBorder = 1;
constexpr int kSymbolGap = 1;

// A missing image counts as 0 wide, so callers need no null checks.
int widthOf(const std::shared_ptr<ImageData>& image) {
    return image ? static_cast<int>(image->getWidth()) : 0;
}

int heightOf(const std::shared_ptr<ImageData>& image) {
    return image ? static_cast<int>(image->getHeight()) : 0;
}

}  // namespace

base::toolkit::SizeU combinedSize(const PatternData& data) {
    // A 16 by 8 pattern with a 6 by 10 symbol gives 16 + 1 + 6 = 23 by 10. The gap counts even
    // without a pattern: the symbol alone gives 7 by 10.
    const int width = data.symbol ? widthOf(data.pattern) + kSymbolGap + widthOf(data.symbol)
                                  : widthOf(data.pattern);
    const int height = std::max(heightOf(data.pattern), heightOf(data.symbol));
    return width == 0 || height == 0 ? base::toolkit::SizeU() : base::toolkit::SizeU(width, height);
}

void PatternBase::makeImage() {
    const auto& pattern = _patternData.pattern;
    const auto& symbol = _patternData.symbol;
    const int symbolX = widthOf(pattern) + kSymbolGap;
    const base::toolkit::SizeU size = combinedSize(_patternData);
    const auto width = static_cast<int>(size.width);
    const auto height = static_cast<int>(size.height);
    // Leaves `_combined` null, and `build` then paints nothing.
    if (width == 0 || height == 0) {
        return;
    }

    _size = {static_cast<float>(width), static_cast<float>(height)};
    _combined = makeClearImage(width, height);
    if (pattern) {
        _combined->fillBitmap(*toRgba(pattern), ImageData::Point(0, 0));
    }
    if (symbol) {
        _combined->fillBitmap(*toRgba(symbol), ImageData::Point(symbolX, 0));
    }
}

void PatternBase::build(const std::shared_ptr<ImageData>& atlas,
                        const base::toolkit::RectangleI& rect) {
    // The coordinates start in the border, so that filtering fades the image's edge out.
    const auto uv = [&](int dx, int dy) { return texelCenter(*atlas, rect.x + dx, rect.y + dy); };

    // For a 16 by 8 pattern and a 6 by 10 symbol, the pattern's coordinates run from column 0 to
    // 16 and the symbol's start at 17, the gap column, as the border shifts the painted symbol to
    // 18. Rows run downwards in number, from 8 to 0 and from 10 to 0, so "left top" has the larger
    // row.
    if (const auto& symbol = _patternData.symbol) {
        const int patternWidth = widthOf(_patternData.pattern);
        _leftTopUv = uv(0, heightOf(_patternData.pattern));
        _rightBottomUv = uv(patternWidth, 0);
        _symbolLeftTopUv = uv(patternWidth + kSymbolGap, heightOf(symbol));
        _symbolRightBottomUv = uv(rect.width, 0);
    } else {
        // Without a symbol the whole rectangle is used: 18 by 10 gives columns 0 to 17 and rows 9
        // to 0.
        _leftTopUv = uv(0, rect.height - kBorder);
        _rightBottomUv = uv(rect.width - kBorder, 0);
    }
    // The middle of the pattern alone; the symbol does not shift it.
    _centerUv = (_leftTopUv + _rightBottomUv) * 0.5f;

    if (_combined) {
        atlas->fillBitmap(*_combined, ImageData::Point(rect.x + kBorder, rect.y + kBorder));
    }
}

}  // namespace orvex::geometry::style::pattern
