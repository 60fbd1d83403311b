#pragma once

#include "app/api/gui/component/Bitmap.h"

namespace orvex::app::api::gui::component {

/// A line across the whole content width of its parent; its thickness is its own height.
class VerticalDividingLine final : public Bitmap {
public:
    VerticalDividingLine(GuiBase* owner, std::string id);

    void setLineColor(const image::Color& color);

protected:
    void _doUpdatingVertex(const std::shared_ptr<base::container::ByteArray>& vertices) override;
};

/// A line across the whole content height of its parent; its thickness is its own width.
class HorizontalDividingLine final : public Bitmap {
public:
    HorizontalDividingLine(GuiBase* owner, std::string id);

    void setLineColor(const image::Color& color);

protected:
    void _doUpdatingVertex(const std::shared_ptr<base::container::ByteArray>& vertices) override;
};

}  // namespace orvex::app::api::gui::component
