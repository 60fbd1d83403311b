#pragma once

#include <json/forwards.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/AppInfo.h"
#include "app/config/builder/StyleResult.h"
#include "content/reader/TypeReaderBase.h"
#include "geometry/style/IconBudget.h"
#include "image/BitmapBudget.h"
#include "scene/SceneFwd.h"

namespace orvex::content::reader {

/// Reads a style document, at once and on the frame thread. One that is malformed is logged and
/// answered with the null data.
class JsonTypeReaderToStyleResult final : public TypeReaderBase {
public:
    /// What the icons of all the styles that the view keeps may take together, in bytes: as much
    /// as one style's may, the largest bitmap that an image may decode to, 256 MiB. Each style's
    /// icons are copied from its sheet and kept as long as the style, so without it the view's
    /// memory would grow with its layers; the sheets of real styles take a few megabytes. The icons
    /// of a style past what is left are refused, with an error line, and the rest of it is kept.
    static constexpr std::uint64_t kIconBudget = image::kMaxBitmapBytes;

    /// The fonts that the view's styles may name together, whichever of its maps they style. The
    /// font manager keeps each of them while a style names it, so this is what a view's styles
    /// may have it keep. A style's fonts past them are dropped, with one error line for the style;
    /// its text keeps the default font. A real city names its streets in up to four scripts
    /// (Latin, Cyrillic, Hangul and Arabic, say), each drawn in a regular and a bold font of its
    /// own: eight, where the local service's styles name four.
    static constexpr std::size_t kMaxFonts = 8;

    /// The categories that one style may list. Each becomes a sub-layer, or two, with their passes,
    /// or a label policy; the service's styles list a dozen at most. Those past this number are
    /// dropped, with one error line for the style.
    static constexpr std::size_t kMaxCategories = 64;

    JsonTypeReaderToStyleResult(view::IRenderView* view, const std::string& contentType,
                                app::DeviceType deviceType);

    void read(const std::shared_ptr<ByteArray>& bytes, const std::shared_ptr<ICommand>& command,
              ContentCallback callback) override;
    std::shared_ptr<IObject> getNullData() const override { return _nullData; }

private:
    using StyleResult = app::config::builder::StyleResult;

    std::shared_ptr<StyleResult> _makeStyleResult(const ByteArray& bytes);
    /// Appends to `result`'s fonts those of `fontSet` that the view's styles name already, or that
    /// still have room among them, and has it claim them from the font manager.
    void _admitFonts(const Json::Value& fontSet, StyleResult& result);

    view::IRenderView* _view;
    const std::shared_ptr<geometry::style::IconBudget> _iconBudget =
        std::make_shared<geometry::style::IconBudget>(kIconBudget);
    const std::shared_ptr<StyleResult> _nullData = std::make_shared<StyleResult>();
    app::DeviceType _deviceType;
};

}  // namespace orvex::content::reader

namespace orvex::content::factory::MapReaderFactory {

std::shared_ptr<reader::ITypeReader> CreateJsonTypeReaderToStyleResult(
    view::IRenderView* view, const std::string& contentType, app::DeviceType deviceType);

}  // namespace orvex::content::factory::MapReaderFactory
