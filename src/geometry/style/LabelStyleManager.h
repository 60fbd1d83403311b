/*
 * Holds label styles in two layers of lookup by name: a manager keeps sets, and a set keeps
 * collections along with the icon manager that it hands out. Both layers store their items in a
 * NamedTable, which keeps the first item under a name and can give a fallback for an unknown one.
 */
#pragma once

#include <atomic>

#include "base/object/ObjectBase.h"
#include "geometry/style/ILabelStyleManager.h"
#include "geometry/style/NamedTable.h"

namespace orvex::geometry::style {

class LabelStylesSet final : public base::object::ObjectBase<ILabelStylesSet> {
public:
    void addStyles(std::shared_ptr<ILabelStyles> styles) override;
    std::shared_ptr<ILabelStyles> getStyles(const std::string& name) const override;
    std::shared_ptr<raster::IIconManager> getIconManager() const override { return _iconManager; }
    void initialize() override;
    void release() override;
    bool isValid() const override { return _valid; }
    // A NamedTable copies its key from `getName()` when an item is added, so a set renamed
    // afterwards stays under its old name there.
    void setName(const std::string& name) override { _name = name; }
    const std::string& getName() const override { return _name; }

private:
    NamedTable<ILabelStyles> _collections;
    std::shared_ptr<raster::IIconManager> _iconManager;
    std::string _name;
    std::atomic<bool> _valid = false;
};

class LabelStyleManager final : public base::object::ObjectBase<ILabelStyleManager> {
public:
    void initialize() override;
    void release() override;
    void addStylesSet(std::shared_ptr<ILabelStylesSet> set) override;
    void removeStylesSet(const std::string& name) override;
    void removeStylesSet(const std::shared_ptr<ILabelStylesSet>& set) override;
    std::shared_ptr<ILabelStylesSet> getStylesSet(const std::string& name) const override;
    std::shared_ptr<ILabelStylesSet> getDefaultStylesSet() const override;
    void setExtraStyleScale(float scale) override { _extraStyleScale = scale; }
    float getExtraStyleScale() const override { return _extraStyleScale; }
    void clear() override;

private:
    NamedTable<ILabelStylesSet> _sets;
    // Atomic, as it is set and read without the lock of `_sets`.
    std::atomic<float> _extraStyleScale = 1.0f;
};

}  // namespace orvex::geometry::style
