#pragma once

// How the application's labels look. Values: each is copied where it is handed over. Where memory
// is too short, a constructor or a copy throws `std::bad_alloc`, having changed nothing.
//
// Sizes are in half-points: half a pixel on a screen of scale 1, one pixel on a screen of scale 2.
// An image is drawn at one half-point for each of its pixels, so a 24 by 24 icon covers 12 by 12
// pixels on a screen of scale 1 and 24 by 24 on a screen of scale 2.

#include <orvex/maps/Types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvex::maps {

/// How a part of a POI comes into view or leaves it.
enum class TransitionType : std::int64_t {
    None = 0,
    Alpha = 1,  ///< Fades in, and out.
    Scale = 2,  ///< Grows in, and shrinks out.
};

struct PoiTransition {
    TransitionType entrance = TransitionType::Alpha;
    TransitionType exit = TransitionType::Alpha;
};

/// Where a POI's text goes beside its icon.
enum class PoiTextLayout : std::int64_t {
    Center = 0,
    Top = 1,
    Bottom = 2,
    Left = 3,
    Right = 4,
};

/// How text looks. Sizes are in half-points: a `fontSize` of 20 is 10 pixels on a screen of
/// scale 1 and 20 on a screen of scale 2.
struct TextStyle {
    std::uint64_t fontSize = 20;
    Color fontColor = Color::Black();
    std::uint64_t strokeThickness = 0;  ///< The outline's width, in half-points; 0 for none.
    Color strokeColor = Color::Clear();
    std::string font;            ///< Empty for the framework's font.
    std::int64_t charSpace = 0;  ///< Added after each character, in half-points.
    float lineSpace = 1.0f;      ///< Times a line's height, at least 1.
    float aspectRatio = 1.0f;    ///< The glyphs' width over their height.
};

/// The style of one line of a POI's text: black, with a white outline of 2, by default.
struct PoiTextLineStyle {
    TextStyle textStyle{.fontSize = 20, .strokeThickness = 2, .strokeColor = Color::White()};
};

struct PoiTextStyle {
    PoiTransition transition;
    bool enableEntranceTransition = true;
    bool enableExitTransition = true;
    /// Line style `i` draws the lines whose `styleIndex` is `i`.
    std::vector<PoiTextLineStyle> textLineStyles;
    /// Tried in order; none puts the text below the icon.
    std::vector<PoiTextLayout> textLayouts;
};

/// A small picture over a POI's icon.
struct PoiBadge {
    std::string badgeID;
    ImagePtr image;  ///< At one half-point for each of its pixels. None draws nothing.
    /// Where the badge's centre sits on the icon, in shares of its width and height from its top
    /// left corner: (1, 0) is its top right corner.
    Point offset;
    std::int64_t zOrder = 0;  ///< Higher ones are drawn over lower ones.
};

struct PoiIconStyle {
    ImagePtr symbol;  ///< At one half-point for each of its pixels. None draws no icon.
    /// The point of the icon that stands on the POI's place, in shares of its width and height
    /// from its top left corner.
    Point anchorPoint{0.5, 0.5};
    PoiTransition transition;
    bool enableEntranceTransition = true;
    bool enableExitTransition = true;
    /// Every POI of the style carries them; they are hidden until shown.
    std::vector<PoiBadge> badges;
};

/// The look from one zoom level up to the next entry's.
struct PerLevelPoiStyle {
    PoiIconStyle iconStyle;
    std::optional<PoiTextStyle> textStyle;  ///< None shows no text.
    float padding = 0;                      ///< Room kept free around the POI, in half-points.
    std::int64_t level = 0;
};

/// A named look of POIs. Below the lowest level of its entries, its POIs are not shown.
struct PoiStyle {
    std::string styleID;
    std::vector<PerLevelPoiStyle> styles;
};

/// The look of a text along a line, from one zoom level up to the next entry's. Of the text style,
/// only the sizes and the colours are used. Unlike a POI's, these sizes are scaled twice by the
/// screen's scale over 2: they are half-points on a screen of scale 2, where a `fontSize` of 40 is
/// 40 pixels, but a quarter of a pixel each on a screen of scale 1, where it is 10 pixels.
struct PerLevelWaveTextStyle {
    TextStyle textStyle;
    std::int64_t level = 0;
};

/// A named look of texts along lines.
struct WaveTextStyle {
    std::string styleID;
    std::vector<PerLevelWaveTextStyle> styles;
};

/// One line of a POI's text.
struct PoiText {
    std::string text;
    std::uint64_t styleIndex = 0;  ///< Into its style's `textLineStyles`.
};

}  // namespace orvex::maps
