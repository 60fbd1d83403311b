#pragma once

#include <cstdint>
#include <memory>

#include "base/object/IObject.h"
#include "geometry/label/HeightParam.h"
#include "geometry/label/LabelData.h"
#include "geometry/label/LabelFwd.h"
#include "math/algebra/Vector2.h"
#include "math/algebra/Vector3.h"
#include "scene/TileKey.h"

namespace orvex::geometry::label {

struct EntranceTransition;
struct PointLabelStyleResult;
struct PolylineLabelStyleResult;

/// Something written on the map: an icon and a text, which compete for their place on the screen.
///
/// Any thread may build a label and bind its first style. Once a policy has seen it, it belongs to
/// the frame thread, its destruction included. It is always held by a `shared_ptr`, and is not used
/// after its view has been released.
class ILabel : public base::object::IObject, public std::enable_shared_from_this<ILabel> {
public:
    /// Brings the world position and the screen position up to date.
    virtual void updateScreenPosition(const HeightParam& height) = 0;

    /// Reads the terrain's height at the position again; with a key, from that tile only.
    virtual void updateTerrainHeight() = 0;
    virtual void updateTerrainHeight(const scene::TileKey& key) = 0;

    /// Drops the position, the heights and the images. The label waits for its entrance again.
    virtual void reset() = 0;

    /// Whether the icon reaches into the screen rectangle from `min` to `max`.
    virtual bool isInViewBound(const math::Vector2f& min, const math::Vector2f& max) const = 0;

    /// Finishes both entrance animations at once.
    virtual void skipEntrance() = 0;

    /// Whether the label is off the screen, waiting for its entrance.
    virtual bool isEntrance() const = 0;
    /// Setting the flag puts a point label's parts at the start of their entrances.
    virtual void setEntrance(bool entrance) = 0;
    virtual void setCompleteIconEntrance(bool complete) = 0;
    virtual bool getCompleteIconEntrance() const = 0;
    virtual void setCompleteTextEntrance(bool complete) = 0;
    virtual bool getCompleteTextEntrance() const = 0;

    /// The anchor on the screen, in the viewport's pixels.
    virtual const math::Vector2f& getScreenPosition() const = 0;
    virtual void setScreenPosition(const math::Vector2f& position) = 0;

    virtual const math::Vector2d& getPosition() const = 0;
    /// The point that was last projected.
    virtual const math::Vector3d& getWorldPosition() const = 0;
    virtual void setPosition(const math::Vector2d& position) = 0;

    /// Above the terrain.
    virtual float getHeight() const = 0;
    virtual void setHeight(float height) = 0;
    virtual float getTerrainHeight() const = 0;
    virtual void setTerrainHeight(float height) = 0;

    virtual const LabelData& getData() const = 0;
    virtual void setData(const LabelData& data) = 0;
    virtual void setScore(std::int64_t score) = 0;

    virtual IIcon* getIcon() = 0;
    virtual const IIcon* getConstIcon() const = 0;
    virtual IText* getText() = 0;
    virtual const IText* getConstText() const = 0;

    /// Under a tilted camera, makes a near label larger and a far one smaller.
    virtual void updateViewScale() = 0;

    virtual bool getClickable() const = 0;
    virtual void setClickable(bool clickable) = 0;

    /// The label's stand-in for exit animations, brought up to date. It can outlive the label.
    virtual std::shared_ptr<ILabel> getTransitionLabel() = 0;

    /// Moves the anchor on the screen, by pixels at scale 1.
    virtual void setPixelOffset(const math::Vector2f& offset) = 0;
    virtual const math::Vector2f& getPixelOffset() const = 0;
    virtual math::Vector2f getScaledPixelOffset() const = 0;

    virtual void setPolicy(policy::ILabelPolicy* policy) = 0;
    /// The policy that was last given the label; null once that policy is gone.
    virtual policy::ILabelPolicy* getPolicy() const = 0;
};

/// An icon on one point of the map, with a block of text beside it.
class IPointLabel : public ILabel {
public:
    /// Replaces the look. Badges that the icon has already stay.
    virtual void bindStyleResult(const PointLabelStyleResult& result,
                                 EntranceTransition entrance) = 0;

    /// The style's scale times the display scale.
    virtual float getScale() const = 0;
    virtual void setScale(float scale) = 0;
};

/// A name that follows a line. All that it shows belongs to its icon.
class IPolylineLabel : public ILabel {
public:
    virtual void bindStyleResult(const PolylineLabelStyleResult& result) = 0;

    /// The style's scale times the display scale.
    virtual float getScale() const = 0;
    virtual float getPadding() const = 0;
    virtual void setPadding(float padding) = 0;
};

}  // namespace orvex::geometry::label
