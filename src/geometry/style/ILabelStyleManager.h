#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/object/IObject.h"
#include "geometry/raster/IIconManager.h"
#include "geometry/style/LabelStyleData.h"

namespace orvex::geometry::style {

/// Answers which look a label has at a zoom level. Immutable.
class ILabelStyle : public base::object::IObject {
public:
    /// A per-level style throws `std::out_of_range` beyond level 24.
    virtual const LabelStyleData& getData(std::uint32_t level) const = 0;
    /// The number of entries in `getDatas`.
    virtual std::uint32_t getCount() const = 0;
    virtual const PerLevelLabelStyleDatas& getDatas() const = 0;
    /// For each level, its entry in `getDatas`. A single-level style lists level 0 only.
    virtual const std::vector<std::uint32_t>& getIndices() const = 0;
};

/// A named collection of label styles. It takes no lock: fill it before adding it to a set.
class ILabelStyles : public base::object::IObject {
public:
    /// An id that is already present keeps its first style.
    virtual void addStyle(std::uint32_t id, std::shared_ptr<ILabelStyle> style) = 0;
    virtual const std::string& getName() const = 0;
    /// The style under `id`, else plain dark grey text.
    virtual const std::shared_ptr<ILabelStyle>& getStyle(std::uint32_t id) const = 0;
};

/// Named collections of label styles and their icons. Lookups are safe on any thread.
class ILabelStylesSet : public base::object::IObject {
public:
    /// A name that is already present keeps its first collection.
    virtual void addStyles(std::shared_ptr<ILabelStyles> styles) = 0;
    /// The collection under `name`, else an empty one named "default".
    virtual std::shared_ptr<ILabelStyles> getStyles(const std::string& name) const = 0;
    virtual std::shared_ptr<raster::IIconManager> getIconManager() const = 0;

    /// Makes the default collection and the icon manager. Call it before sharing the set.
    virtual void initialize() = 0;
    /// Drops the collections; the default collection and the icons stay.
    virtual void release() = 0;
    /// True between `initialize` and `release`.
    virtual bool isValid() const = 0;

    /// Name the set before adding it to a manager.
    virtual void setName(const std::string& name) = 0;
    virtual const std::string& getName() const = 0;
};

/// A view's label styles sets. Changed on the frame thread, looked up on any.
class ILabelStyleManager : public base::object::IObject {
public:
    /// Adds the set named "default".
    virtual void initialize() = 0;
    /// Releases and drops the default set; the named sets are left to `clear`.
    virtual void release() = 0;

    /// A name that is already present keeps its first set.
    virtual void addStylesSet(std::shared_ptr<ILabelStylesSet> set) = 0;
    /// Forgets the set without releasing it.
    virtual void removeStylesSet(const std::string& name) = 0;
    virtual void removeStylesSet(const std::shared_ptr<ILabelStylesSet>& set) = 0;

    /// The set under `name`, else the default set, which is empty after `release`.
    virtual std::shared_ptr<ILabelStylesSet> getStylesSet(const std::string& name) const = 0;
    virtual std::shared_ptr<ILabelStylesSet> getDefaultStylesSet() const = 0;

    /// A factor kept for those who make label styles; 1 at first.
    virtual void setExtraStyleScale(float scale) = 0;
    virtual float getExtraStyleScale() const = 0;

    /// Releases and forgets every named set.
    virtual void clear() = 0;
};

}  // namespace orvex::geometry::style
