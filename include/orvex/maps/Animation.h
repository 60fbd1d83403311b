#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace orvex::maps {

/// The easing of an animation's progress.
enum class InterpolationMethodType : std::int64_t {
    Linear = 0,
    QuadraticIn = 1,
    QuadraticOut = 2,
    QuadraticInOut = 3,
    CubicIn = 4,
    CubicOut = 5,
    CubicInOut = 6,
    QuarticIn = 7,
    QuarticOut = 8,
    QuarticInOut = 9,
    QuinticIn = 10,
    QuinticOut = 11,
    QuinticInOut = 12,
    SignIn = 13,  ///< Sine.
    SignOut = 14,
    SignInOut = 15,
};

/// How long one run of an animation lasts and how it eases.
struct AnimationInterpolation {
    std::uint32_t duration = 0;  ///< Milliseconds; below 1 counts as 1.
    InterpolationMethodType method = InterpolationMethodType::Linear;

    bool operator==(const AnimationInterpolation&) const = default;
};

/// A pair of factors, or an offset in points: one pixel on a screen of scale 1, two on a screen
/// of scale 2.
struct Vector2 {
    double x = 0.0;
    double y = 0.0;

    bool operator==(const Vector2&) const = default;
};

// Effects describe how an animator animates its items. A manager reads an effect once, when it
// makes the animator, so what changes in it later changes nothing. UI thread only.

/// What an effect for POIs offers.
class PoiAnimationEffect {
public:
    virtual ~PoiAnimationEffect() = default;

    /// Hides the POIs when the animator stops.
    virtual bool hideAtStop() const = 0;
    virtual void setHideAtStop(bool hide) = 0;
    /// Removes the POIs from the map when the animator stops. Their layers still hold them, and
    /// their ids, until they are removed there too.
    virtual bool removeAtStop() const = 0;
    virtual void setRemoveAtStop(bool remove) = 0;
};

/// What an effect for info windows offers.
class InfoWindowAnimationEffect {
public:
    virtual ~InfoWindowAnimationEffect() = default;

    virtual const AnimationInterpolation& interpolation() const = 0;
    virtual void setInterpolation(const AnimationInterpolation& interpolation) = 0;
    virtual bool hideAtStop() const = 0;
    virtual void setHideAtStop(bool hide) = 0;
    /// How many runs are made before the animator stops by itself.
    virtual std::uint64_t playCount() const = 0;
    virtual void setPlayCount(std::uint64_t count) = 0;
};

/// POIs or info windows fall into place from above.
class DropAnimationEffect final : public PoiAnimationEffect, public InfoWindowAnimationEffect {
public:
    /// `pixelHeight` is in points above the resting place: one pixel on a screen of scale 1, two
    /// on a screen of scale 2.
    explicit DropAnimationEffect(float pixelHeight) : _pixelHeight(pixelHeight) {}

    float pixelHeight() const { return _pixelHeight; }
    const AnimationInterpolation& interpolation() const override { return _interpolation; }
    void setInterpolation(const AnimationInterpolation& interpolation) override {
        _interpolation = interpolation;
    }
    bool hideAtStop() const override { return _hideAtStop; }
    void setHideAtStop(bool hide) override { _hideAtStop = hide; }
    /// Info windows ignore it.
    bool removeAtStop() const override { return _removeAtStop; }
    void setRemoveAtStop(bool remove) override { _removeAtStop = remove; }
    std::uint64_t playCount() const override { return _playCount; }
    void setPlayCount(std::uint64_t count) override { _playCount = count; }

private:
    std::uint64_t _playCount = 1;
    float _pixelHeight;
    AnimationInterpolation _interpolation;
    bool _hideAtStop = false;
    bool _removeAtStop = false;
};

/// One step of a key-frame effect: its duration and easing. Each step starts from where the one
/// before it left the POIs.
class AnimationKeyFrame {
public:
    virtual ~AnimationKeyFrame() = default;

    const AnimationInterpolation& interpolation() const { return _interpolation; }
    void setInterpolation(const AnimationInterpolation& interpolation) {
        _interpolation = interpolation;
    }

protected:
    explicit AnimationKeyFrame(const AnimationInterpolation& interpolation)
        : _interpolation(interpolation) {}
    AnimationKeyFrame(const AnimationKeyFrame&) = default;
    AnimationKeyFrame& operator=(const AnimationKeyFrame&) = default;

private:
    AnimationInterpolation _interpolation;
};

class ScaleAnimationKeyFrame : public AnimationKeyFrame {
public:
    ScaleAnimationKeyFrame(const Vector2& scale, const AnimationInterpolation& interpolation)
        : AnimationKeyFrame(interpolation), _scale(scale) {}

    const Vector2& scale() const { return _scale; }
    void setScale(const Vector2& scale) { _scale = scale; }

private:
    Vector2 _scale;
};

class AlphaAnimationKeyFrame : public AnimationKeyFrame {
public:
    /// `alpha` is an opacity from 0 to 1.
    AlphaAnimationKeyFrame(float alpha, const AnimationInterpolation& interpolation)
        : AnimationKeyFrame(interpolation), _alpha(alpha) {}

    float alpha() const { return _alpha; }
    void setAlpha(float alpha) { _alpha = alpha; }

private:
    float _alpha;
};

class ScaleAlphaAnimationKeyFrame : public AnimationKeyFrame {
public:
    ScaleAlphaAnimationKeyFrame(const Vector2& scale, float alpha,
                                const AnimationInterpolation& interpolation)
        : AnimationKeyFrame(interpolation), _scale(scale), _alpha(alpha) {}

    float alpha() const { return _alpha; }
    void setAlpha(float alpha) { _alpha = alpha; }
    const Vector2& scale() const { return _scale; }
    void setScale(const Vector2& scale) { _scale = scale; }

private:
    Vector2 _scale;
    float _alpha;
};

class TransformAnimationKeyFrame : public AnimationKeyFrame {
public:
    /// `translation` is in points on the screen, y downward: one pixel on a screen of scale 1, two
    /// on a screen of scale 2. `rotation` is in radians.
    TransformAnimationKeyFrame(const Vector2& translation, float rotation, const Vector2& scale,
                               float alpha, const AnimationInterpolation& interpolation)
        : AnimationKeyFrame(interpolation),
          _rotation(rotation),
          _scale(scale),
          _translation(translation),
          _alpha(alpha) {}

    float rotation() const { return _rotation; }
    void setRotation(float rotation) { _rotation = rotation; }
    const Vector2& scale() const { return _scale; }
    void setScale(const Vector2& scale) { _scale = scale; }
    const Vector2& translation() const { return _translation; }
    void setTranslation(const Vector2& translation) { _translation = translation; }
    float alpha() const { return _alpha; }
    void setAlpha(float alpha) { _alpha = alpha; }

private:
    float _rotation;
    Vector2 _scale;
    Vector2 _translation;
    float _alpha;
};

/// Answers an effect's key frames, in order.
class KeyFrameAnimationProtocol {
public:
    virtual ~KeyFrameAnimationProtocol() = default;
    virtual std::vector<std::shared_ptr<AnimationKeyFrame>> keyFrames() const = 0;
};

/// Key frames for POIs, played once, in order. This base has none, and makes an animator that
/// animates nothing.
class KeyFrameAnimationEffect : public PoiAnimationEffect, public KeyFrameAnimationProtocol {
public:
    KeyFrameAnimationEffect() = default;

    std::vector<std::shared_ptr<AnimationKeyFrame>> keyFrames() const override { return {}; }
    bool hideAtStop() const override { return _hideAtStop; }
    void setHideAtStop(bool hide) override { _hideAtStop = hide; }
    bool removeAtStop() const override { return _removeAtStop; }
    void setRemoveAtStop(bool remove) override { _removeAtStop = remove; }
    /// Gives the POIs back what they had before the animation, when the animator stops.
    bool resetToInitialState() const { return _resetToInitialState; }
    void setResetToInitialState(bool reset) { _resetToInitialState = reset; }

private:
    bool _hideAtStop = false;
    bool _removeAtStop = false;
    bool _resetToInitialState = false;
};

/// An effect of one kind of key frame. A key frame is held, not copied, so one changed after it
/// was added is changed in the list too; the same one may stand twice. The effects are values:
/// where memory is too short, an `add…` or a copy throws `std::bad_alloc`, having changed nothing.
template <class KeyFrame>
class KeyFrameAnimationEffectOf : public KeyFrameAnimationEffect {
public:
    void addKeyframe(std::shared_ptr<KeyFrame> keyFrame) {
        _keyFrames.push_back(std::move(keyFrame));
    }

    std::vector<std::shared_ptr<AnimationKeyFrame>> keyFrames() const override {
        return {_keyFrames.begin(), _keyFrames.end()};
    }

private:
    std::vector<std::shared_ptr<KeyFrame>> _keyFrames;
};

/// Moves POIs on the screen, scales, turns and fades them.
class TransformAnimationEffect final
    : public KeyFrameAnimationEffectOf<TransformAnimationKeyFrame> {};
class ScaleAnimationEffect final : public KeyFrameAnimationEffectOf<ScaleAnimationKeyFrame> {};
class AlphaAnimationEffect final : public KeyFrameAnimationEffectOf<AlphaAnimationKeyFrame> {};
class ScaleAlphaAnimationEffect final
    : public KeyFrameAnimationEffectOf<ScaleAlphaAnimationKeyFrame> {};

/// What an effect for shapes offers.
class ShapeAnimationEffect {
public:
    virtual ~ShapeAnimationEffect() = default;

    virtual const AnimationInterpolation& interpolation() const = 0;
    virtual void setInterpolation(const AnimationInterpolation& interpolation) = 0;
    /// Hides the shapes when the animator stops.
    virtual bool hideAtStop() const = 0;
    virtual void setHideAtStop(bool hide) = 0;
    /// How many runs are made before the animator stops by itself.
    virtual std::uint64_t playCount() const = 0;
    virtual void setPlayCount(std::uint64_t count) = 0;
};

/// One circle wave, for the map's levels from `level` up to the next wave's: over a run, its
/// opacity goes from `startAlpha` to `endAlpha` and its radius from `startRadius` to `endRadius`.
/// A radius is in half-points: half a pixel on a screen of scale 1, one pixel on a screen of scale
/// 2, so 40 is 20 pixels on a screen of scale 1 and 40 on a screen of scale 2.
class WaveAnimationData {
public:
    WaveAnimationData(float startAlpha, float endAlpha, float startRadius, float endRadius,
                      std::int64_t level)
        : _startAlpha(startAlpha),
          _endAlpha(endAlpha),
          _startRadius(startRadius),
          _endRadius(endRadius),
          _level(level) {}

    float startAlpha() const { return _startAlpha; }
    float endAlpha() const { return _endAlpha; }
    float startRadius() const { return _startRadius; }
    float endRadius() const { return _endRadius; }
    std::int64_t level() const { return _level; }

    bool operator==(const WaveAnimationData&) const = default;

private:
    float _startAlpha;
    float _endAlpha;
    float _startRadius;
    float _endRadius;
    std::int64_t _level;
};

/// Circles that grow and fade like ripples, whose size on the screen holds while the map zooms.
/// Each shape that it animates should be a circle of radius 1 around its position: a polygon of
/// `Primitives::getCirclePoints(1, ...)`. Give the waves in ascending levels; below the first
/// one's level no wave shows.
class WaveAnimationEffect final : public ShapeAnimationEffect {
public:
    WaveAnimationEffect() = default;
    explicit WaveAnimationEffect(std::vector<WaveAnimationData> datas) : _datas(std::move(datas)) {}

    void addAnimationData(float startAlpha, float endAlpha, float startRadius, float endRadius,
                          std::int64_t level) {
        _datas.emplace_back(startAlpha, endAlpha, startRadius, endRadius, level);
    }
    const std::vector<WaveAnimationData>& datas() const { return _datas; }
    const AnimationInterpolation& interpolation() const override { return _interpolation; }
    void setInterpolation(const AnimationInterpolation& interpolation) override {
        _interpolation = interpolation;
    }
    std::uint64_t playCount() const override { return _playCount; }
    void setPlayCount(std::uint64_t count) override { _playCount = count; }
    bool hideAtStop() const override { return _hideAtStop; }
    void setHideAtStop(bool hide) override { _hideAtStop = hide; }

private:
    std::vector<WaveAnimationData> _datas;
    AnimationInterpolation _interpolation;
    std::uint64_t _playCount = 1;
    bool _hideAtStop = false;
};

}  // namespace orvex::maps
