#pragma once

#include <memory>
#include <string>

#include "base/container/ByteArray.h"
#include "base/toolkit/Point.h"
#include "base/toolkit/Rectangle.h"
#include "image/Color.h"
#include "math/algebra/Vector2.h"

namespace orvex::geometry::font {
class IFontManager;
class TextField;
}  // namespace orvex::geometry::font
namespace orvex::image {
class ImageData;
}
namespace orvex::app::api::gui {
class GuiBase;
}

// What the text widgets share: how they paint their text and write their quad.
namespace orvex::app::api::gui::component::text {

inline constexpr image::Color kTransparentWhite(0xFFFFFF00u);

/// The engine's, through the panel; null without one.
std::shared_ptr<geometry::font::IFontManager> fontManagerOf(const GuiBase* owner);

/// Draws `field` into an image of its own size, so that nothing that it draws can leave it. A text
/// wider than `maxWidth` is cut short and ends in "...".
std::shared_ptr<image::ImageData> renderText(geometry::font::TextField& field, int maxWidth = -1);

/// Blends `source` over `target` with its corner at `at`, keeping to `target`.
void blendClipped(image::ImageData& target, const image::ImageData& source,
                  base::toolkit::PointI at);

/// The quad of a text: its whole atlas room, without insets.
void writeTextQuad(float alpha, base::container::ByteArray& vertices, const math::Vector2f& topLeft,
                   const math::Vector2f& max, const base::toolkit::RectangleI& room,
                   const math::Vector2f& atlas);

/// Text that is not UTF-8 is logged, and gives none.
std::wstring toWide(const std::string& utf8);

}  // namespace orvex::app::api::gui::component::text
