#pragma once

#include <memory>
#include <string>

#include "app/api/gui/component/GuiComponentBase.h"
#include "geometry/font/TextFormat.h"

namespace orvex::geometry::font {
class TextField;
}

namespace orvex::app::api::gui::component {

/// One line of text in one format, on its format's background colour. Frame thread only.
class TextLabel final : public GuiComponentBase {
public:
    /// Grey text of size 14 that reads "label".
    TextLabel(GuiBase* owner, std::string id);
    TextLabel(GuiBase* owner, const geometry::font::TextFormat& format, std::string id);

    /// Text that is not UTF-8 is logged and shown empty.
    virtual void setText(const std::string& utf8);

    void setTextFormat(const geometry::font::TextFormat& format);

    /// The widest that the text is drawn, in pixels; a longer one is cut short and ends in "...".
    /// -1, the default, for no limit.
    void setMaxWidth(int maxWidth);
    int getMaxWidth() const { return _maxWidth; }
    geometry::font::TextFormat getTextFormat() const;

    void setAlignment(const LayoutInfo& alignment) override { _alignment = alignment; }

    void release() override;

protected:
    void _doShow() override {}
    void _doHide() override {}
    void _doUpdatingBitmap() override;
    void _doUpdatingVertex(const std::shared_ptr<base::container::ByteArray>& vertices) override;

private:
    std::shared_ptr<geometry::font::TextField> _textField;
    int _maxWidth = -1;
};

}  // namespace orvex::app::api::gui::component
