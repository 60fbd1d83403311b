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

    /// The same in two halves, for a frame thread that draws meanwhile. `beginExtraction` starts
    /// the labels' work that needs no GPU on a thread of the manager's own, once the layers that
    /// the labels read are extracted; until `endExtraction` the frame thread must leave the labels,
    /// their layers and the view's state alone. `endExtraction` waits for it, rethrows what it
    /// threw, does the GPU's part and enters the renderables in `table`. Without labels to place,
    /// all of it is done by `endExtraction`, as `extractScene` does it. Without a table, it only
    /// waits.
    virtual void beginExtraction() = 0;
    virtual void endExtraction(scene::ShapeCollectorTable* table) = 0;
    /// Between the two.
    virtual bool isExtracting() const = 0;
    /// Says that `beginExtraction` is soon to come in this frame, so that the labels' thread is
    /// awake by then.
    virtual void expectExtraction() {}
    virtual void initialize() = 0;
    virtual void release() = 0;
};

}  // namespace orvex::geometry
