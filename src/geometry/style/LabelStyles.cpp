/*
 * Resolves a label style in two steps: a collection finds the style by id, or else its own dark
 * grey default, and the style then gives the data for a level. The per-level style works out the
 * entry of each level once, at construction, so that a lookup is a plain index.
 */
#include "geometry/style/LabelStyles.h"

#include <algorithm>

namespace orvex::geometry::style {
namespace {

LabelStyleData darkGreyText() {
    font::TextFormat format;
    format.size = 16;
    format.color = image::Color(0x222222FFu);

    LabelStyleData data;
    data.text.formats.push_back(format);
    return data;
}

}  // namespace

LabelStyle::LabelStyle(LabelStyleData data) {
    _datas.push_back({0, std::move(data)});
}

const std::vector<std::uint32_t>& LabelStyle::getIndices() const {
    static const std::vector<std::uint32_t> onlyEntry{0};
    return onlyEntry;
}

LabelPerLevelStyle::LabelPerLevelStyle(PerLevelLabelStyleDatas datas)
    : _datas(std::move(datas)), _indices(kLevelCount, 0) {
    if (_datas.empty()) {
        _datas.emplace_back();
    }
    // Each entry claims every level from its own upwards, until a later entry takes over.
    for (std::uint32_t entry = 1; entry < _datas.size(); ++entry) {
        // Level 30 becomes 25, the end of the indices, so that entry covers nothing. Entry 0 needs
        // no pass, as the indices start at 0.
        const std::int32_t first = std::clamp(_datas[entry].level, 0, kLevelCount);
        std::fill(_indices.begin() + first, _indices.end(), entry);
    }
}

const LabelStyleData& LabelPerLevelStyle::getData(std::uint32_t level) const {
    // Throws `std::out_of_range` for a level of 25 or more.
    return _datas[_indices.at(level)].data;
}

LabelStyles::LabelStyles(std::string name)
    : _name(std::move(name)), _defaultStyle(std::make_shared<LabelStyle>(darkGreyText())) {}

void LabelStyles::addStyle(std::uint32_t id, std::shared_ptr<ILabelStyle> style) {
    // The first style under an id stays; a later one is dropped.
    _styles.try_emplace(id, std::move(style));
}

const std::shared_ptr<ILabelStyle>& LabelStyles::getStyle(std::uint32_t id) const {
    const auto found = _styles.find(id);
    return found != _styles.end() ? found->second : _defaultStyle;
}

}  // namespace orvex::geometry::style
