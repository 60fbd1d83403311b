#pragma once

#include <memory>
#include <string>

#include "geometry/raster/IIconManager.h"
#include "geometry/style/IStyles.h"

namespace orvex::geometry::style {

class PaletteBudget;

/// Named collections of line and polygon styles: all those of one style file, or of one API
/// manager. Lookups are safe on any thread.
class IStylesSet : public base::object::IObject {
public:
    /// Builds and adds `styles`, unless its name is taken.
    virtual void addStyles(std::shared_ptr<IStyles> styles) = 0;
    /// Drops `styles` and frees its texture, if the set holds it under its name; a collection
    /// that merely shares the name stays. Frame thread only.
    virtual void removeStyles(const std::shared_ptr<IStyles>& styles,
                              graphics::device::IGraphicsDevice* device) = 0;
    /// The collection under `name`, else a palette with one pale yellow line style.
    virtual std::shared_ptr<IStyles> getStyles(const std::string& name) const = 0;
    virtual std::shared_ptr<raster::IIconManager> getIconManager() const = 0;

    /// Makes the default collection and the icon manager. Call it before sharing the set.
    virtual void initialize() = 0;
    /// Drops the collections and their textures; the default collection stays. Safe to repeat.
    /// Frame thread only.
    virtual void release(graphics::device::IGraphicsDevice* device) = 0;
    /// True between `initialize` and `release`.
    virtual bool isValid() const = 0;

    /// Name the set before adding it to a manager.
    virtual void setName(const std::string& name) = 0;
    virtual const std::string& getName() const = 0;
};

/// A view's styles sets. Changed on the frame thread, looked up on any.
class IStyleManager : public base::object::IObject {
public:
    /// Adds the set named "default".
    virtual void initialize() = 0;
    /// Releases and drops every set, the default one too.
    virtual void release() = 0;

    /// A name that is already present keeps its first set.
    virtual void addStylesSet(std::shared_ptr<IStylesSet> set) = 0;
    /// Forgets the set without releasing it.
    virtual void removeStylesSet(const std::string& name) = 0;
    virtual void removeStylesSet(const std::shared_ptr<IStylesSet>& set) = 0;

    /// The set under `name`, else the default set, which is empty after `release`.
    virtual std::shared_ptr<IStylesSet> getStylesSet(const std::string& name) const = 0;
    virtual std::shared_ptr<IStylesSet> getDefaultStylesSet() const = 0;

    /// Releases and forgets every named set.
    virtual void clear() = 0;

    /// What the line palettes of all the styles that the view reads may take together, whichever
    /// of its maps and overlays reads them. Any thread.
    virtual const std::shared_ptr<PaletteBudget>& getPaletteBudget() const = 0;
};

}  // namespace orvex::geometry::style
