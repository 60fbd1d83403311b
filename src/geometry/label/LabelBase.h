/*
 * Holds the state and behaviour of one map label whose icon and text are members constructed with
 * the same pose. Map position, own height and terrain height are stored separately, and _project
 * combines them into the pose's world position and returns the screen point, leaving it to the
 * caller to store that. Terrain height is a cached sample, so it has to be read again after the
 * position changes. The placing policy is held without ownership and reads as null once it has
 * died.
 */
#pragma once

#include <algorithm>
#include <memory>

#include "base/object/ObjectBase.h"
#include "geometry/label/ILabel.h"
#include "geometry/label/LabelPose.h"
#include "geometry/label/policy/ILabelPolicy.h"
#include "graphics/device/GraphicsDeviceInfo.h"
#include "graphics/device/IGraphicsDevice.h"
#include "math/primitive/AxisAlignedBox2.h"
#include "physics/chunk/ILabelChunk.h"
#include "scene/ISceneManager.h"
#include "scene/terrain/ITerrain.h"
#include "view/IRenderView.h"

namespace orvex::geometry::label {

/// What point labels and labels along a line have in common: the record, the place on the map, the
/// entrance flags and the two parts.
template <class I, class Icon, class Text>
class LabelBase : public base::object::ObjectBase<I> {
public:
    // Both chunks are given this label's address during construction, and a member-wise copy would
    // not renew it.
    LabelBase(const LabelBase&) = delete;
    LabelBase& operator=(const LabelBase&) = delete;

    void updateTerrainHeight() final { _readTerrainHeight(); }
    void updateTerrainHeight(const scene::TileKey& key) final { _readTerrainHeight(key); }

    // Clears place and entrance and resets both parts, while the record, the policy handle and the
    // two completion flags are not written here.
    void reset() final {
        _entrance = true;
        _height = _terrainHeight = 0.0f;
        _icon.reset();
        _text.reset();
        _position = {};
    }

    bool isEntrance() const final { return _entrance; }
    void setCompleteIconEntrance(bool complete) final { _completeIconEntrance = complete; }
    bool getCompleteIconEntrance() const final { return _completeIconEntrance; }
    void setCompleteTextEntrance(bool complete) final { _completeTextEntrance = complete; }
    bool getCompleteTextEntrance() const final { return _completeTextEntrance; }

    const math::Vector2f& getScreenPosition() const final { return _pose.screenPosition; }
    void setScreenPosition(const math::Vector2f& position) final {
        _pose.screenPosition = position;
    }
    const math::Vector2d& getPosition() const final { return _position; }
    const math::Vector3d& getWorldPosition() const final { return _pose.worldPosition; }
    // Stores the map position only. The pose follows at the next _project, and the terrain height
    // at the next updateTerrainHeight.
    void setPosition(const math::Vector2d& position) final { _position = position; }
    float getHeight() const final { return _height; }
    void setHeight(float height) final { _height = height; }
    float getTerrainHeight() const final { return _terrainHeight; }
    void setTerrainHeight(float height) final { _terrainHeight = height; }
    void setPixelOffset(const math::Vector2f& offset) final { _pose.pixelOffset = offset; }
    const math::Vector2f& getPixelOffset() const final { return _pose.pixelOffset; }
    float getScale() const final { return _pose.scale; }

    const LabelData& getData() const final { return _data; }
    // The dim flag is also pushed to both parts, so changing it in the record alone would not
    // reach them.
    void setData(const LabelData& data) final {
        _data = data;
        _icon.setDimmed(data.dimmed);
        _text.setDimmed(data.dimmed);
    }
    void setScore(std::int64_t score) final { _data.score = score; }
    bool getClickable() const final { return _data.clickable; }
    void setClickable(bool clickable) final { _data.clickable = clickable; }

    IIcon* getIcon() final { return &_icon; }
    const IIcon* getConstIcon() const final { return &_icon; }
    IText* getText() final { return &_text; }
    const IText* getConstText() const final { return &_text; }

    /// Runs for every candidate in every frame, so the handle is only touched when it changes.
    void setPolicy(policy::ILabelPolicy* policy) final {
        // Comparing with getPolicy rather than the raw pointer matters when a new policy takes the
        // address of a dead one: the old handle has expired, so the two differ and the handle is
        // renewed.
        if (policy != getPolicy()) {
            _policy = policy;
            _policyLife = policy ? policy->weak_from_this() : decltype(_policyLife)();
        }
    }
    policy::ILabelPolicy* getPolicy() const final {
        return _policyLife.expired() ? nullptr : _policy;
    }

protected:
    explicit LabelBase(const view::IRenderView& view)
        : _view(view), _icon(view, _pose), _text(view, _pose) {
        _attachChunks();
    }

    void _attachChunks() {
        _icon.getChunk()->setLabel(this);
        _text.getChunk()->setLabel(this);
    }

    void _setStyleScale(float scale) {
        // A style scale of 1.5 on a display scale of 2 gives a pose scale of 3.
        _pose.scale = scale * _view.getGraphicsDevice()->getInfo().display.displayScale;
    }

    /// Updates the world position, and returns where it is on the screen.
    math::Vector2d _project(const HeightParam& height) {
        // Only the label's own height is scaled, not the terrain's. With height 10, scale 2 and
        // terrain 100 the sum is 120, and an upper bound of 110 lowers it to 110.
        const double z = std::min(_height * height.scale + _terrainHeight, height.upper);
        _pose.worldPosition = {_position, z};
        return _view.project(_pose.worldPosition).xy();
    }

    // Takes over place, pose and entrance state, but not the record, the policy or the parts.
    void _copyPlaceFrom(const LabelBase& other) {
        _position = other._position;
        _height = other._height;
        _terrainHeight = other._terrainHeight;
        _pose = other._pose;
        _entrance = other._entrance;
    }

private:
    void _readTerrainHeight(const auto&... key) {
        // Without a terrain the last known height stays. The pack holds either nothing or a tile
        // key, which goes ahead of the coordinates.
        if (const auto& terrain = _view.getSceneManager()->getTerrain()) {
            _terrainHeight =
                static_cast<float>(terrain->getHeightAt(key..., _position.x, _position.y));
        }
    }

    // Culling reads the members up to the pose for every candidate, so they lie together.
    policy::ILabelPolicy* _policy = nullptr;
    std::weak_ptr<policy::ILabelPolicy> _policyLife;

protected:
    const view::IRenderView& _view;
    // Double precision is needed because Web Mercator reaches about 20,000,000 metres, where
    // neighbouring floats are 2 metres apart.
    math::Vector2d _position;
    float _height = 0.0f;
    float _terrainHeight = 0.0f;
    // Must stay declared before the two parts, since members are constructed in this order and
    // both parts receive the pose.
    LabelPose _pose;
    /// A point label's icon around the anchor, as it was bound, which culling reads with the pose.
    math::Box2f _extent = math::Box2f::Zero();
    bool _entrance = true;
    bool _completeIconEntrance = false;
    bool _completeTextEntrance = false;
    LabelData _data;
    Icon _icon;
    Text _text;
};

}  // namespace orvex::geometry::label
