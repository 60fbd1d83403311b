/*
 * Gives label styles two forms behind one interface, one that ignores the level and one that picks
 * an entry by it, and a collection that finds them by id. Both forms expose their entries and a
 * list of indices into them, so that a caller can read either in the same way.
 */
#pragma once

#include <unordered_map>

#include "base/object/ObjectBase.h"
#include "geometry/style/ILabelStyleManager.h"

namespace orvex::geometry::style {

/// One look for every level.
class LabelStyle final : public base::object::ObjectBase<ILabelStyle> {
public:
    explicit LabelStyle(LabelStyleData data);

    const LabelStyleData& getData(std::uint32_t /*level*/) const override { return _datas[0].data; }
    std::uint32_t getCount() const override { return 1; }
    const PerLevelLabelStyleDatas& getDatas() const override { return _datas; }
    const std::vector<std::uint32_t>& getIndices() const override;

private:
    PerLevelLabelStyleDatas _datas;
};

/// A look for each of the levels 0 to 24. Levels below the first entry use that entry too.
class LabelPerLevelStyle final : public base::object::ObjectBase<ILabelStyle> {
public:
    static constexpr std::int32_t kLevelCount = 25;

    /// An empty list stands for one default entry.
    explicit LabelPerLevelStyle(PerLevelLabelStyleDatas datas);

    const LabelStyleData& getData(std::uint32_t level) const override;
    // Counts entries, not levels.
    std::uint32_t getCount() const override { return static_cast<std::uint32_t>(_datas.size()); }
    const PerLevelLabelStyleDatas& getDatas() const override { return _datas; }
    const std::vector<std::uint32_t>& getIndices() const override { return _indices; }

private:
    PerLevelLabelStyleDatas _datas;
    // For each level, the position of its entry in `_datas`. Entries of levels 5 and 10 give 0 for
    // levels 0 to 9, and 1 for 10 to 24.
    std::vector<std::uint32_t> _indices;
};

class LabelStyles final : public base::object::ObjectBase<ILabelStyles> {
public:
    explicit LabelStyles(std::string name);

    void addStyle(std::uint32_t id, std::shared_ptr<ILabelStyle> style) override;
    const std::string& getName() const override { return _name; }
    const std::shared_ptr<ILabelStyle>& getStyle(std::uint32_t id) const override;

private:
    std::string _name;
    std::unordered_map<std::uint32_t, std::shared_ptr<ILabelStyle>> _styles;
    // Set at construction, so that `getStyle` has something to return for an unknown id.
    std::shared_ptr<ILabelStyle> _defaultStyle;
};

}  // namespace orvex::geometry::style
