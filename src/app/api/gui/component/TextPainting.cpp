/*
 * Converts strings, draws text fields into images, and places the results on another image or in
 * an atlas quad. The functions keep no state between calls, so each can be used alone. Sizes and
 * positions are whole pixels until the quad is written, where they become fractions of the atlas.
 */
#include "app/api/gui/component/TextPainting.h"

#include <algorithm>
#include <stdexcept>

#include "app/IAppEngine.h"
#include "app/api/gui/GuiBase.h"
#include "common/Log.h"
#include "common/StringUtils.h"
#include "geometry/font/TextField.h"
#include "geometry/primitive/PrimitiveData.h"
#include "image/ImageData.h"

namespace orvex::app::api::gui::component::text {

using geometry::font::TextField;
using geometry::serialization::PrimitiveData;

std::shared_ptr<geometry::font::IFontManager> fontManagerOf(const GuiBase* owner) {
    return owner && owner->getEngine() ? owner->getEngine()->getFontManager() : nullptr;
}

std::shared_ptr<image::ImageData> renderText(TextField& field, int maxWidth) {
    // Measuring and drawing must use the same `maxWidth`, or the text might not fit its image. A
    // field of zero size still yields a 1 by 1 image.
    const base::toolkit::SizeU size = field.getPixelSize(maxWidth);
    auto image = std::make_shared<image::ImageData>(
        std::max(size.width, 1u), std::max(size.height, 1u), image::PixelFormat::RGBA);
    image->fillColor(kTransparentWhite);
    field.drawBitmap(image.get(), {0, 0}, maxWidth);
    return image;
}

void blendClipped(image::ImageData& target, const image::ImageData& source,
                  base::toolkit::PointI at) {
    // The bounds are in source pixels. A source 10 wide at x = -3 over a target 5 wide gives left
    // 3 and right min(10, 5 + 3) = 8, so 5 columns land at x = 0.
    const int left = std::max(0, -at.x);
    const int top = std::max(0, -at.y);
    const int right = std::min<int>(source.getWidth(), static_cast<int>(target.getWidth()) - at.x);
    const int bottom =
        std::min<int>(source.getHeight(), static_cast<int>(target.getHeight()) - at.y);
    if (right <= left || bottom <= top) {
        return;
    }
    target.drawBitmap(source, {left, top, right - left, bottom - top}, {at.x + left, at.y + top});
}

void writeTextQuad(float alpha, base::container::ByteArray& vertices, const math::Vector2f& topLeft,
                   const math::Vector2f& max, const base::toolkit::RectangleI& room,
                   const math::Vector2f& atlas) {
    const math::Vector2f uv0(room.x / atlas.x, room.y / atlas.y);
    const math::Vector2f uv1(uv0.x + room.width / atlas.x, uv0.y + room.height / atlas.y);
    PrimitiveData::FillSpriteQuadVertices(vertices, {0.0f, 0.0f, 0.0f, alpha}, topLeft, max, uv0,
                                          uv1);
}

std::wstring toWide(const std::string& utf8) {
    try {
        // Only `std::logic_error` and what derives from it turns into empty text; other
        // exceptions, such as a failed allocation, still reach the caller.
        return common::StringUtils::Utf8ToUtf16(utf8);
    } catch (const std::logic_error&) {
        common::log2Error(common::kCoreTag, "gui text is not UTF-8");
        return {};
    }
}

}  // namespace orvex::app::api::gui::component::text
