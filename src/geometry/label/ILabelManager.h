#pragma once

#include <memory>
#include <string>

#include "base/object/IObject.h"
#include "geometry/label/ILabelsContainer.h"
#include "geometry/label/LabelFwd.h"
#include "geometry/label/transition/ILabelTransition.h"
#include "scene/SceneFwd.h"
#include "scene/TileKey.h"

namespace orvex::geometry::style {
struct TransitionData;
}

namespace orvex::geometry::label {

/// Places, animates and draws the labels of one view. Label layers own the labels and offer them
/// anew in every frame; policies hold the rules by which they compete.
///
/// Owned by the geometry manager. Frame thread only, but for the transitions and the font scale,
/// which label builders read on workers.
class ILabelManager : public base::object::IObject {
public:
    /// The collector, and the scene layer, of the policies that are drawn as background.
    static constexpr const char* kBackgroundId = "label_manager_bg";

    /// Lets the labels of a container that leaves the scene play their exits.
    virtual void exitShape(const ILabelsContainer& container) = 0;

    virtual void enable() = 0;
    /// Drops the running exits.
    virtual void disable() = 0;
    virtual void initialize() = 0;
    virtual void release() = 0;

    /// A name that is already present keeps its layer.
    virtual void addLabelLayer(const std::string& name, std::shared_ptr<ILabelLayer> layer) = 0;
    virtual void removeLabelLayer(const std::string& name) = 0;

    /// Does one frame's work, and enters the foreground and background collectors in `table`:
    /// `prepareShape` and then `finishShape`.
    virtual void extractShape(scene::ShapeCollectorTable* table) = 0;

    /// The frame's work that needs no GPU: collection, sorting, placement, transitions, and the
    /// labels' quads in memory. It may run on another thread, once the frame's scene is extracted,
    /// while the frame thread leaves the labels, their layers and the view's state alone.
    virtual void prepareShape() = 0;

    /// Frame thread, just before `prepareShape` runs on another: lends it the GPU's storage for the
    /// quads, where the device can, which `finishShape` takes back.
    virtual void mapVertices() = 0;

    /// Frame thread, after `prepareShape`: uploads the atlases' new images and the quads, and
    /// enters the foreground and background collectors in `table`.
    virtual void finishShape(scene::ShapeCollectorTable* table) = 0;

    /// Frame thread, while `prepareShape` runs on another: paints one of the new images that the
    /// atlases have handed over to be painted aside, if one is waiting. False if none is.
    virtual bool paintAside() = 0;

    /// Tells every label layer that the terrain's heights in that tile have changed.
    virtual void updateTerrainHeight(const scene::TileKey& key) = 0;

    /// A policy of the same name is released and replaced.
    virtual void addPolicy(std::shared_ptr<policy::ILabelPolicy> policy) = 0;
    virtual void removePolicy(const std::string& name) = 0;
    /// Null for an unknown name.
    virtual const std::shared_ptr<policy::ILabelPolicy>& getPolicy(
        const std::string& name) const = 0;

    /// Call this after changing a policy's z-order.
    virtual void needSortingPolicy() = 0;
    virtual const PolicyTable& getPolicyTable() const = 0;

    /// Drops the running exits of every policy.
    virtual void clearAllTransitionLabels() = 0;

    /// The animators of those kinds. An unknown kind throws `std::out_of_range`.
    virtual transition::Transition getIconTransition(const style::TransitionData& data) const = 0;
    virtual transition::Transition getTextTransition(const style::TransitionData& data) const = 0;

    /// A factor on the text size of labels that are built from now on.
    virtual void setFontScale(float scale) = 0;
    virtual float getFontScale() const = 0;

    /// The name of the foreground collector, by which labels are drawn and picked.
    virtual void setId(const std::string& id) = 0;
    virtual std::string getId() const = 0;
};

}  // namespace orvex::geometry::label
