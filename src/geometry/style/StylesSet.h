/*
 * Declares a named group of style collections that share an icon manager. `initialize` comes
 * before use: until then the set is not valid and `getIconManager` returns null.
 */
#pragma once

#include <atomic>

#include "base/object/ObjectBase.h"
#include "geometry/style/IStyleManager.h"
#include "geometry/style/NamedTable.h"

namespace orvex::geometry::style {

class StylesSet final : public base::object::ObjectBase<IStylesSet> {
public:
    void addStyles(std::shared_ptr<IStyles> styles) override;
    void removeStyles(const std::shared_ptr<IStyles>& styles,
                      graphics::device::IGraphicsDevice* device) override;
    std::shared_ptr<IStyles> getStyles(const std::string& name) const override;
    std::shared_ptr<raster::IIconManager> getIconManager() const override { return _iconManager; }
    void initialize() override;
    void release(graphics::device::IGraphicsDevice* device) override;
    bool isValid() const override { return _valid; }
    void setName(const std::string& name) override { _name = name; }
    const std::string& getName() const override { return _name; }

private:
    // Also holds the fallback that `getStyles` returns for an unknown name.
    NamedTable<IStyles> _collections;
    std::shared_ptr<raster::IIconManager> _iconManager;
    std::string _name;
    // Atomic, so that `isValid` can be asked on one thread while another initializes or releases
    // the set.
    std::atomic<bool> _valid = false;
};

}  // namespace orvex::geometry::style
