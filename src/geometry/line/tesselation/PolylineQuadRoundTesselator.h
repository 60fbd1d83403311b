#pragma once

#include <cstdint>
#include <vector>

#include "base/object/ObjectBase.h"
#include "geometry/line/PolylineData.h"
#include "geometry/line/TesselatedLine.h"
#include "math/algebra/Vector3.h"

namespace orvex::view {
class IRenderView;
}

namespace orvex::geometry::line::tesselation {

/// Turns the visible runs of a route into lines for the stroker.
class IPolylineTesselator : public base::object::IObject {
public:
    /// Uses the first `count` of `pieces`. Returns whether they held any point.
    virtual bool tesselate(const view::IRenderView& view, const std::vector<PolylineData>& pieces,
                           std::uint32_t count) = 0;
    /// Only the first `getLineCount` are valid.
    virtual const std::vector<TesselatedLineT<float>>& getLines() const = 0;
    virtual std::uint32_t getLineCount() const = 0;
    virtual std::uint32_t getPointCount() const = 0;
};

/// Keeps the lines between calls, so that a steady route allocates nothing.
class PolylineTesselatorBase : public base::object::ObjectBase<IPolylineTesselator> {
public:
    PolylineTesselatorBase() : _lines(1) {}

    const std::vector<TesselatedLineT<float>>& getLines() const override { return _lines; }
    std::uint32_t getLineCount() const override { return _lineCount; }

protected:
    /// The next free line, emptied, with these caps and style.
    TesselatedLineT<float>* _addTesselationResult(bool startCap, bool endCap,
                                                  const style::IStyle* style);

    std::vector<TesselatedLineT<float>> _lines;
    std::uint32_t _lineCount = 0;
};

/// Joins runs that continue each other, rounds moderate corners with a short arc and splits the
/// line at sharp ones, where the stroker's caps close it. Positions become relative to the camera,
/// so that floats suffice far from the origin. Frame thread only.
class PolylineQuadRoundTesselator final : public PolylineTesselatorBase {
public:
    /// Corners whose cosine is below this are not rounded.
    static constexpr float kSharpTurnLimit = -0.75f;

    bool tesselate(const view::IRenderView& view, const std::vector<PolylineData>& pieces,
                   std::uint32_t count) override;
    std::uint32_t getPointCount() const override { return _pointCount; }

    /// The same about a camera that the caller gives: positions become relative to its x and y.
    bool tesselate(const math::Vector3d& camera, const std::vector<PolylineData>& pieces,
                   std::uint32_t count);

    /// Where the last call put the origin of the lines: x and y of the camera, and 0.
    const math::Vector3d& getCameraPosition() const { return _cameraPosition; }

private:
    void _makeLine(const PolylineData& previous, const PolylineData& current,
                   const PolylineData& next, bool isLast);
    /// Adds the corner at `_current`. Returns false where the line must end there.
    bool _interpolationLine();
    math::Vector2f _relative(const math::Vector2d& point) const;
    void _append(const math::Vector2f& position, const math::Vector2f& direction, float distance);
    /// Appends a point measured from the last one of the line.
    void _appendMeasured(const math::Vector2f& position);
    static bool _continues(const PolylineData& before, const PolylineData& after);

    std::uint32_t _pointCount = 0;
    TesselatedLineT<float>* _currentLine = nullptr;
    PolylineData _lastPiece;
    math::Vector3d _cameraPosition;
    float _halfWidth = 0.0f;
    math::Vector2f _previous;
    math::Vector2f _current;
    math::Vector2f _next;
    math::Vector2f _directionIn;
    math::Vector2f _directionOut;
    float _heightValue = 0.0f;
    float _lengthIn = 0.0f;
    float _lengthOut = 0.0f;
};

}  // namespace orvex::geometry::line::tesselation
