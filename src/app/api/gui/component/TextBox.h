#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/api/gui/component/GuiComponentBase.h"
#include "geometry/font/TextFormat.h"

namespace orvex::geometry::font {
class TextField;
}

namespace orvex::app::api::gui::component {

/// Lines of text whose runs have formats of their own, keyed by character position (line breaks
/// not counted). Runs of a line share its bottom; the block is aligned by the box's alignment. It
/// never wraps, and blank lines vanish. Frame thread only.
class TextBox final : public GuiComponentBase {
public:
    TextBox(GuiBase* owner, std::string id);

    /// Text that is not UTF-8 is logged and shown empty.
    virtual void setText(const std::string& utf8);
    virtual void setText(const std::wstring& text);

    const std::vector<std::wstring>& getTokens() const { return _tokens; }

    /// The first format given for a position stays.
    void setTextFormat(std::uint32_t start, const geometry::font::TextFormat& format);
    void clearFormat();

    void release() override;

protected:
    void _doShow() override {}
    void _doHide() override {}
    void _doUpdatingBitmap() override;
    void _doUpdatingVertex(const std::shared_ptr<base::container::ByteArray>& vertices) override;

private:
    struct Run {
        std::shared_ptr<geometry::font::TextField> field;
        base::toolkit::SizeU size;
    };
    using Line = std::vector<Run>;

    std::shared_ptr<geometry::font::TextField> _getTextField(
        const std::wstring& text, const geometry::font::TextFormat& format) const;
    void _setNextFormat();
    std::vector<Line> _cutRuns();
    void _addRun(Line& line, const std::wstring& text);

    std::unordered_map<std::uint32_t, geometry::font::TextFormat> _formats;
    std::vector<std::uint32_t> _formatKeys;
    geometry::font::TextFormat _defaultFormat;
    geometry::font::TextFormat _currentFormat;
    std::uint32_t _keyCursor = 0;
    std::uint32_t _nextChange = 0;
    std::uint32_t _totalCharacters = 0;
    std::uint32_t _characterPosition = 0;
    std::vector<std::wstring> _tokens;
    std::wstring _text;
};

}  // namespace orvex::app::api::gui::component
