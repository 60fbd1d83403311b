#pragma once

#include <memory>

#include "base/object/IObject.h"
#include "scene/SceneFwd.h"

namespace orvex::geometry {

namespace font {
class IFontManager;
}
namespace label {
class ILabelManager;
}
namespace style {
class ILabelStyleManager;
class IStyleManager;
}  // namespace style

/// A view's way to its styles, label styles and labels. The three managers exist from
/// `initialize` to `release`; the font manager is the engine's. Frame thread only.
class IGeometryManager : public base::object::IObject {
public:
    virtual const std::shared_ptr<style::IStyleManager>& getStyleManager() const = 0;
    virtual const std::shared_ptr<style::ILabelStyleManager>& getLabelStyleManager() const = 0;
    virtual const std::shared_ptr<label::ILabelManager>& getLabelManager() const = 0;
    virtual const std::shared_ptr<font::IFontManager>& getFontManager() const = 0;

    /// Places this frame's labels, and enters their renderables in `table`.
    virtual void extractScene(scene::ShapeCollectorTable* table) = 0;
    virtual void initialize() = 0;
    virtual void release() = 0;
};

}  // namespace orvex::geometry
