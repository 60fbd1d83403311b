#include "geometry/label/polyline/PolylineIcon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "base/toolkit/AvxClones.h"
#include "geometry/label/GrowingBox.h"
#include "geometry/label/LabelQuads.h"
#include "geometry/label/polyline/GroundProjection.h"
#include "image/CompactImage.h"
#include "image/ImageData.h"
#include "scene/ISceneManager.h"
#include "scene/node/camera/ICamera.h"
#include "view/IRenderView.h"

namespace orvex::geometry::label {

namespace {

using math::Vector2d;
using math::Vector2f;

/// A line is vertical above this cosine to the screen's top.
constexpr double kVerticalCosine = 0.8;

/// In a tilted view, a name stands up from the ground above this cosine to the screen's right...
constexpr double kLevelCosine = 0.985;
/// ...if the directions of neighbouring glyphs differ by no more than this.
constexpr double kInLineTolerance = 0.05;

/// A glyph that faces the way the name is read, but for rounding, faces it on every screen.
constexpr double kSameDirectionTolerance = 1e-9;

math::Box2f grown(const math::Box2f& box, float margin) {
    return {box.min - margin, box.max + margin};
}

/// Lays a name's glyphs flat on the ground, in turn, with what they share worked out once for the
/// name.
class GroundGlyph {
public:
    /// `reading` is the map metres for a pixel of the strip, negative where the name runs against
    /// its line.
    GroundGlyph(double reading, bool vertical, const GroundProjection& project)
        : _reading(reading), _vertical(vertical), _project(project) {}

    /// The corners, in the order of a quad's, of a glyph of `halfSize` pixels about `position`,
    /// where the line runs along `direction`.
    std::array<Vector2f, 4> lay(const Vector2f& halfSize, const Vector2d& position,
                                const Vector2d& direction) const {
        // A row is read towards the glyph's right, and a column towards its bottom.
        const Vector2d reading = direction * _reading;
        const Vector2d across(-reading.y, reading.x);
        const Vector2d right = (_vertical ? across : reading) * halfSize.x;
        const Vector2d up = (_vertical ? -reading : across) * halfSize.y;

        // Each corner is the left or right edge's middle, then up or down from there.
        const Vector2d leftEdge = position - right;
        const Vector2d rightEdge = position + right;
        return _project({leftEdge - up, leftEdge + up, rightEdge + up, rightEdge - up});
    }

private:
    double _reading;
    bool _vertical;
    const GroundProjection& _project;
};

}  // namespace

void PolylineIcon::Strip::setImage(std::shared_ptr<image::ImageData> bitmap, bool keepPixels) {
    size = bitmap ? bitmap->getSize() : base::toolkit::SizeU();
    given = bitmap != nullptr;
    if (!keepPixels) {
        bitmap.reset();
    }
    compact = bitmap ? image::CompactImage::Make(*bitmap) : nullptr;
    image = compact ? nullptr : std::move(bitmap);
    decoded.reset();
}

const std::shared_ptr<image::ImageData>& PolylineIcon::Strip::getImage() const {
    if (compact && !decoded) {
        decoded = compact->decode();
    }
    return compact ? decoded : image;
}

std::uint64_t PolylineIcon::Strip::getPixelBytes() const {
    if (compact) {
        return compact->getByteLength();
    }
    return image ? image->getLength() : 0;
}

double PolylineIcon::Strip::getLength() const {
    return ToVector2f(size).*axis - bearing;
}

void PolylineIcon::reset() {
    LabelPartBase::reset();
    _row.setImage(nullptr);
    _column.setImage(nullptr);
    _forgetLayout();
    _hide();
}

void PolylineIcon::makeBound() {
    if (!_row.hasImage() || !_column.hasImage() || _points.empty()) {
        _hide();
        return;
    }
    const scene::ICamera& camera = _getCamera();
    _pixelToWorld = _pose.scale * _view.getDistancePerPixel();
    _vertical = _line.isStraight() && _column.hasPixels() &&
                std::abs(_line.getDirection().dot(camera.getTop())) > kVerticalCosine &&
                _fits(_column);
    if (!(_vertical || _fits(_row)) || !_layOut(camera)) {
        _hide();
    }
}

void PolylineIcon::makeCompetitionBound(float) {
    if (!_visible) {
        return;
    }
    const float padding = getChunk()->getPadding() * _pose.scale;
    const physics::bound::PolylineBound& drawn = _labelBound();
    physics::bound::PolylineBound& claimed = _competitionBound();
    static_cast<math::Box2f&>(claimed) = grown(drawn, padding);
    claimed.parts.resize(drawn.parts.size());
    std::ranges::transform(drawn.parts, claimed.parts.begin(),
                           [padding](const math::Box2f& part) { return grown(part, padding); });
}

void PolylineIcon::draw(image::ImageData* atlas, const base::toolkit::PointI& at) const {
    const Strip& strip = _getStrip();
    if (strip.compact) {
        strip.compact->paint(*atlas, at);
    } else if (strip.image) {
        atlas->fillBitmap(*strip.image, at);
    }
}

/// Each quad is written where it goes, vertex by vertex, so that nothing is read back. Built for
/// AVX too, whose registers project the four corners of a glyph at once; fused multiply-adds would
/// round otherwise, and are left out.
ORVEX_AVX_CLONES void PolylineIcon::_layOnGround(std::span<LabelQuad> quads,
                                                 const GroundProjection& project,
                                                 std::uint32_t color, const Vector2f& origin,
                                                 const Vector2f& texel) const {
    const Cells& cells = _getStrip().cells;
    const GroundGlyph ground(_reversed ? -_pixelToWorld : _pixelToWorld, _vertical, project);
    for (std::size_t glyph = 0; glyph < quads.size(); ++glyph) {
        const PolylineLabelChunkData& cell = cells[glyph];
        const PointOnLine& point = _points[glyph];
        LabelQuad& quad = quads[glyph];
        const std::array<Vector2f, 4> corners =
            ground.lay(cell.halfSize, point.position, point.direction);
        const Vector2f center = origin + cell.center;
        const Vector2f leftTop = (center - cell.halfSize) * texel;
        const Vector2f rightBottom = (center + cell.halfSize) * texel;
        quad[0] = {corners[0], {leftTop.x, rightBottom.y}, color};
        quad[1] = {corners[1], leftTop, color};
        quad[2] = {corners[2], {rightBottom.x, leftTop.y}, color};
        quad[3] = {corners[3], rightBottom, color};
    }
}

int PolylineIcon::fillVertices(base::container::ByteArray* out, const base::toolkit::PointI& at,
                               const Vector2f& texel) const {
    if (!_visible) {
        return 0;
    }
    const std::span<LabelQuad> quads = appendQuads(*out, _points.size());
    const GroundProjection project = _getProjection();
    // The dim screen covers road names whatever their record says.
    const std::uint32_t color = makeVertexColor(true, _alpha);
    const Vector2f origin = ToVector2f(at);
    if (!_screenAligned) {
        _layOnGround(quads, project, color, origin, texel);
        return static_cast<int>(_points.size());
    }
    const Cells& cells = _getStrip().cells;
    for (std::size_t glyph = 0; glyph < _points.size(); ++glyph) {
        const PolylineLabelChunkData& cell = cells[glyph];
        LabelQuad& quad = quads[glyph];
        quad = makeQuad(_getUprightBox(cell, _points[glyph], project), color);
        const Vector2f center = origin + cell.center;
        mapTexture(quad, (center - cell.halfSize) * texel, (center + cell.halfSize) * texel);
    }
    return static_cast<int>(_points.size());
}

const Vector2f& PolylineIcon::getOrigin() const {
    static constexpr Vector2f kMiddle(0.5f, 0.5f);
    return kMiddle;
}

void PolylineIcon::setImage(std::shared_ptr<image::ImageData> image) {
    _center = image ? ToVector2f(image->getSize()) * 0.5f : Vector2f();
    _row.setImage(std::move(image));
    _vertical = false;
    _forgetLayout();
}

IIcon::AtlasImage PolylineIcon::getAtlasImage() const {
    const Strip& strip = _getStrip();
    if (strip.compact) {
        return {.compact = &strip.compact, .size = strip.size};
    }
    return {.content = &strip.image, .size = strip.size};
}

const IIcon::Badges& PolylineIcon::getDecorations() const {
    static const Badges none;
    return none;
}

void PolylineIcon::setVImage(std::shared_ptr<image::ImageData> image) {
    _column.setImage(std::move(image), _line.isStraight());
    _forgetLayout();
}

std::uint64_t PolylineIcon::getPixelBytes() const {
    return _row.getPixelBytes() + _column.getPixelBytes();
}

void PolylineIcon::setLabelChunk(const Cells& horizontal, const Cells& vertical) {
    _row.cells = horizontal;
    _column.cells = vertical;
    _points.resize(horizontal.size());
    _visible = false;
    _forgetLayout();
}

void PolylineIcon::setBearings(const Vector2f& bearings) {
    _row.bearing = bearings.x;
    _column.bearing = bearings.y;
    _forgetLayout();
}

math::Vector3d PolylineIcon::makeLine(std::span<const math::Vector4d> points) {
    _line = LabelLine(points);
    _forgetLayout();
    return {_line.getMidpoint(), 0.0};
}

void PolylineIcon::copyFrom(const PolylineIcon& other) {
    _copyStateFrom(other);
    _center = other._center;
    _row = other._row;
    _column = other._column;
    _line = other._line;
    _points.resize(other._points.size());
    _visible = false;
    _forgetLayout();
}

const scene::ICamera& PolylineIcon::_getCamera() const {
    return *_view.getSceneManager()->getCamera();
}

GroundProjection PolylineIcon::_getProjection() const {
    return {_getCamera().getViewProjectionTransform(), _view.getViewportRectangle()};
}

/// A strip that no atlas can hold would never be seen, and so must not push others out.
bool PolylineIcon::_fits(const Strip& strip) const {
    return _line.holds(strip.getLength() * _pixelToWorld) && strip.cells.size() == _points.size() &&
           std::max(strip.size.width, strip.size.height) <= kAtlasSize;
}

void PolylineIcon::_hide() {
    _visible = false;
    for (physics::bound::PolylineBound* bound : {&_labelBound(), &_competitionBound()}) {
        static_cast<math::Box2f&>(*bound) = {};
        bound->parts.clear();
    }
}

/// Four glyphs at a time, and the rest one by one: both give the same floats. Built for AVX too, as
/// `_layOnGround` is. Defined before its first call, as a clone must be.
ORVEX_AVX_CLONES void PolylineIcon::_projectGlyphs(const GroundProjection& project) {
    const std::size_t count = _points.size();
    std::size_t glyph = 0;
    for (; glyph + 4 <= count; glyph += 4) {
        PointOnLine* const points = &_points[glyph];
        const std::array<Vector2f, 4> screens = project(
            {points[0].position, points[1].position, points[2].position, points[3].position});
        for (std::size_t i = 0; i < screens.size(); ++i) {
            points[i].screen = screens[i];
        }
    }
    for (; glyph < count; ++glyph) {
        _points[glyph].screen = project(_points[glyph].position);
    }
}

bool PolylineIcon::_layOut(const scene::ICamera& camera) {
    if (!_ground.valid || _ground.vertical != _vertical || _ground.pixelToWorld != _pixelToWorld) {
        const Strip& strip = _getStrip();
        const double offset = (_line.getLength() - strip.getLength() * _pixelToWorld) / 2;
        LabelLine::Cursor cursor(_line);
        const math::Vector2d first =
            cursor.moveTo(strip.cells.front().center.x * _pixelToWorld + offset);

        // The way that the name is read: a column down the line as a whole, and a row from its
        // first glyph to its end, since by its first segment alone a bend near its start would
        // turn the rest upside down.
        const math::Vector2d chord =
            LabelLine::Cursor(cursor).moveTo(_line.getLength() - offset) - first;
        const double span = chord.length();
        const math::Vector2d row = span > 0.0 ? chord / span : cursor.getDirection();
        _ground = {.valid = true,
                   .vertical = _vertical,
                   .pixelToWorld = _pixelToWorld,
                   .offset = offset,
                   .cursor = cursor,
                   .heading = _vertical ? _line.getDirection() : row};
    }
    const double alignment =
        _vertical ? -_ground.heading.dot(camera.getTop()) : _ground.heading.dot(camera.getRight());
    _reversed = alignment < 0.0;
    if (!_ground.placed || _ground.reversed != _reversed) {
        _placeOnGround(_ground.cursor, _ground.offset);
        _ground.placed = true;
        _ground.reversed = _reversed;
    }
    const GroundProjection project = _getProjection();
    _projectGlyphs(project);
    if (!_facesOneWay(project)) {
        return false;
    }
    _boundGlyphs();
    _screenAligned =
        !_vertical && camera.isTilt() && std::abs(alignment) > kLevelCosine && _areGlyphsInLine();
    _visible = true;
    return true;
}

/// The cursor only moves forwards, so a reversed name is laid down from its last glyph.
void PolylineIcon::_placeOnGround(LabelLine::Cursor cursor, double offset) {
    const Strip& strip = _getStrip();
    const double length = strip.getLength();
    float pullBack = _reversed ? strip.bearing : 0.0f;
    for (std::size_t step = 0; step < _points.size(); ++step) {
        const std::size_t glyph = _reversed ? _points.size() - 1 - step : step;
        const PolylineLabelChunkData& cell = strip.cells[glyph];
        double along = 0.0;
        if (_reversed) {
            along = length - (cell.center.*strip.axis - pullBack);
            pullBack -= cell.bearing.*strip.axis;
        } else {
            pullBack += cell.bearing.*strip.axis;
            along = cell.center.*strip.axis - pullBack;
        }

        PointOnLine& point = _points[glyph];
        point.position = cursor.moveTo(along * _pixelToWorld + offset);
        point.direction = cursor.getDirection();
    }
    _ground.turns = std::ranges::any_of(_points, [this](const PointOnLine& point) {
        return !point.direction.equal(_ground.heading, kSameDirectionTolerance);
    });
}

/// Compared where each glyph is on the screen, which a tilted view distorts: upside down is what
/// the screen shows. Turning the name round turns both ways alike, and changes nothing here.
bool PolylineIcon::_facesOneWay(const GroundProjection& project) const {
    if (!_ground.turns) {
        return true;
    }
    return std::ranges::all_of(_points, [this, &project](const PointOnLine& point) {
        const Vector2d reading = project.along(point.screen, _ground.heading);
        return project.along(point.screen, point.direction).dot(reading) >= 0.0;
    });
}

void PolylineIcon::_boundGlyphs() {
    const Strip& strip = _getStrip();
    physics::bound::PolylineBound& bound = _labelBound();
    bound.parts.resize(_points.size());
    GrowingBox whole;
    for (std::size_t glyph = 0; glyph < _points.size(); ++glyph) {
        const Vector2f& screen = _points[glyph].screen;
        bound.parts[glyph] = whole.add(screen, strip.cells[glyph].halfSize * _pose.scale);
    }
    static_cast<math::Box2f&>(bound) = whole.get();
}

bool PolylineIcon::_areGlyphsInLine() const {
    const auto bends = [](const PointOnLine& a, const PointOnLine& b) {
        return !a.direction.equal(b.direction, kInLineTolerance);
    };
    return std::ranges::adjacent_find(_points, bends) == _points.end();
}

/// As wide as the glyph would be on the ground, and undistorted.
math::Box2f PolylineIcon::_getUprightBox(const PolylineLabelChunkData& cell,
                                         const PointOnLine& point,
                                         const GroundProjection& project) const {
    if (cell.halfSize.x <= 0.0f) {
        return {point.screen, point.screen};
    }
    const Vector2d edge = point.position + point.direction * (cell.halfSize.x * _pixelToWorld);
    const Vector2f reach = cell.halfSize * (point.screen.distance(project(edge)) / cell.halfSize.x);
    return {point.screen - reach, point.screen + reach};
}

}  // namespace orvex::geometry::label
