#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "app/AppFwd.h"
#include "base/object/ObjectBase.h"
#include "math/algebra/Quaternion.h"
#include "math/algebra/Vector3.h"
#include "math/interpolation/Interpolator.h"
#include "scene/SceneFwd.h"

namespace orvex::app::api::animation {

/// Selects channels of a key. A number that names none selects all.
enum class InterpolationType : std::int32_t {
    All = 0,
    X = 1,
    Y = 2,
    Z = 3,
    Position = 4,
    Scale = 5,
    Rotation = 6,
};

/// One leg of an animation: takes a node from wherever it is when the key begins to the key's end
/// values. Each channel has its own duration and easing. Times are milliseconds. Frame thread only.
class IKeyTransform : public base::object::IObject {
public:
    /// Places the node as it is `time` into the key, without updating its transform. Returns
    /// whether the end is reached.
    virtual bool animate(std::uint32_t time) = 0;

    virtual void setPosition(const math::Vector3d& position) = 0;
    virtual void setOrientation(const math::Quaterniond& orientation) = 0;
    virtual void setScale(const math::Vector3d& scale) = 0;
    virtual void setInterpolationMethod(InterpolationType channels,
                                        math::interpolation::InterpolationMethod method) = 0;

    /// A duration for all channels becomes the key's; one for some can only lengthen the key.
    virtual void setDuration(InterpolationType channels, std::uint32_t duration) = 0;
    virtual std::uint32_t getDuration() const = 0;

    /// Begins the key: the node's present state becomes the start values.
    virtual void setNode(const std::shared_ptr<scene::INode>& node) = 0;

    virtual void enableScale(bool enable) = 0;
    virtual void enableRotate(bool enable) = 0;
    virtual void enableTranslate(bool enable) = 0;

    /// For a key that has begun.
    virtual void setStartOrientation(const math::Quaterniond& orientation) = 0;
    virtual void setStartPosition(const math::Vector3d& position) = 0;
    virtual void setStartScale(const math::Vector3d& scale) = 0;
};

/// The channels. At first they are linear and last 500 ms, and the scale is switched off.
class KeyTransformBase : public base::object::ObjectBase<IKeyTransform> {
public:
    KeyTransformBase();

    void setPosition(const math::Vector3d& position) override;
    void setOrientation(const math::Quaterniond& orientation) override {
        _endOrientation = orientation;
    }
    void setScale(const math::Vector3d& scale) override { _scale.setEndValue(scale); }
    void setInterpolationMethod(InterpolationType channels,
                                math::interpolation::InterpolationMethod method) override;
    void setDuration(InterpolationType channels, std::uint32_t duration) override;
    std::uint32_t getDuration() const override { return _duration; }
    void setNode(const std::shared_ptr<scene::INode>& node) override;
    void enableScale(bool enable) override { _scaleEnabled = enable; }
    void enableRotate(bool enable) override { _rotateEnabled = enable; }
    void enableTranslate(bool enable) override { _translateEnabled = enable; }
    void setStartOrientation(const math::Quaterniond& orientation) override {
        _startOrientation = orientation;
    }
    void setStartPosition(const math::Vector3d& position) override;
    void setStartScale(const math::Vector3d& scale) override { _scale.setStartValue(scale); }

protected:
    /// Each sets one property of the node, and returns whether its channels have finished.
    bool _animatePosition(std::uint32_t time);
    bool _animateScale(std::uint32_t time);
    bool _animateOrientation(std::uint32_t time);

    std::shared_ptr<scene::INode> _node;
    bool _scaleEnabled = false;
    bool _rotateEnabled = true;
    bool _translateEnabled = true;

private:
    using Channel = math::interpolation::InterpolatorT<double>;

    /// Returns whether `channels` was the selector of all.
    template <class Visit>
    bool _forEachChannel(InterpolationType channels, Visit visit);

    std::uint32_t _duration = 0;
    std::array<Channel, 3> _position;
    math::interpolation::InterpolatorT<double, math::Vector3d> _scale;
    Channel _rotation;  ///< The share of the shorter arc between the two orientations.
    math::Quaterniond _startOrientation = math::Quaterniond::Identity();
    math::Quaterniond _endOrientation = math::Quaterniond::Identity();
};

class KeyTransform final : public KeyTransformBase {
public:
    bool animate(std::uint32_t time) override;
};

/// Turns and tilts a map's camera about the ground in the centre of the view, within the map's tilt
/// range. Only the rotation channel is played.
class CameraTiltTransform final : public KeyTransformBase {
public:
    CameraTiltTransform(IAppEngine* engine, view::IRenderView* renderView)
        : _engine(engine), _renderView(renderView) {}

    bool animate(std::uint32_t time) override;

    /// Also takes the ground that is now in the centre as the pivot.
    void setPosition(const math::Vector3d& position) override;

private:
    IAppEngine* _engine;
    view::IRenderView* _renderView;
    math::Vector3d _basePosition;
};

}  // namespace orvex::app::api::animation
