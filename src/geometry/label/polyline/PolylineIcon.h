#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geometry/label/IIcon.h"
#include "geometry/label/LabelPartBase.h"
#include "geometry/label/LabelStyleResult.h"
#include "geometry/label/LabelTransform.h"
#include "geometry/label/polyline/LabelLine.h"
#include "scene/SceneFwd.h"

namespace orvex::image {
class CompactImage;
}

namespace orvex::geometry::label {

class GroundProjection;

/// The glyphs of a name, laid along the middle of a line: one box and one quad for each.
///
/// On a straight line that runs up the screen they are stacked, from the column strip; otherwise
/// they stand side by side, from the row strip. Either way the name reads from the left or from
/// the top. Where the line is too short it is hidden, and claims no room; so it is where the line
/// turns so far under it that a glyph would face more than a right angle from the way that the name
/// is read, and be read upside down.
class PolylineIcon final
    : public LabelPartBase<IIcon, PolylineTransform, physics::chunk::PolylineLabelChunk> {
public:
    using Cells = std::vector<PolylineLabelChunkData>;

    PolylineIcon(const view::IRenderView& view, const LabelPose& pose)
        : LabelPartBase(view, pose), _view(view) {}

    void reset() override;
    void makeBound() override;
    void makeCompetitionBound(float factor) override;
    /// A name claims the boxes of its glyphs.
    bool makeBoxClaim(float, physics::bvh::BoxClaim*) override { return false; }
    void draw(image::ImageData* atlas, const base::toolkit::PointI& at) const override;
    int fillVertices(base::container::ByteArray* out, const base::toolkit::PointI& at,
                     const math::Vector2f& texel) const override;
    std::uint32_t getCount() const override { return static_cast<std::uint32_t>(_points.size()); }

    const math::Vector2f& getScreenPosition() const override { return _pose.screenPosition; }
    /// Half the size of the row strip.
    const math::Vector2f& getCenter() const override { return _center; }
    const math::Vector2f& getOrigin() const override;
    void setOrigin(const math::Vector2f&) override {}
    /// The strip that the last `makeBound` chose. A strip is kept compact, and this bitmap is made
    /// again from it, on the first call, and then kept.
    const std::shared_ptr<image::ImageData>& getImage() const override {
        return _getStrip().getImage();
    }
    /// Sets the row strip.
    void setImage(std::shared_ptr<image::ImageData> image) override;
    /// The compact strip that the last `makeBound` chose.
    AtlasImage getAtlasImage() const override;
    void setDecal(bool) override {}
    bool getDecal() const override { return false; }
    bool getDimmed() const override { return _dimmed; }
    bool isVisible() const override { return _visible; }

    /// Glyphs are placed by their line alone, and carry no badges.
    bool placeQuad(LabelQuad*) const override { return false; }
    void addBadge(std::shared_ptr<badge::IBadge>) override {}
    void removeBadge(const std::string&) override {}
    void clearBadge() override {}
    const Badges& getDecorations() const override;

    /// Sets the column strip. Without one the name is a placeholder, and always hidden. A line that
    /// is not straight never stacks its glyphs, so of its column only the size is kept.
    void setVImage(std::shared_ptr<image::ImageData> image);
    void setLabelChunk(const Cells& horizontal, const Cells& vertical);
    void setBearings(const math::Vector2f& bearings);

    /// Returns the middle of the line.
    math::Vector3d makeLine(std::span<const math::Vector4d> points);

    void copyFrom(const PolylineIcon& other);

    /// What the pixels of its strips keep, compact or as bitmaps; the stand-in that its exit
    /// animates shares them.
    std::uint64_t getPixelBytes() const;

private:
    /// One rendering of the name. Street names stay loaded with their tiles long after they have
    /// been uploaded, so their pixels are kept compact.
    struct Strip {
        float math::Vector2f::*axis;  ///< Along which the glyphs follow each other.
        std::shared_ptr<const image::CompactImage> compact = nullptr;
        /// The bitmap where it is no larger than its compact form.
        std::shared_ptr<image::ImageData> image = nullptr;
        mutable std::shared_ptr<image::ImageData> decoded = nullptr;  ///< Made by `getImage`.
        base::toolkit::SizeU size;
        Cells cells = {};
        float bearing = 0.0f;  ///< The sum over the cells.
        bool given = false;    ///< Whether it was set, with its pixels or without.

        /// Without `keepPixels` only the size of the bitmap is kept.
        void setImage(std::shared_ptr<image::ImageData> bitmap, bool keepPixels = true);
        bool hasImage() const { return given; }
        bool hasPixels() const { return compact || image; }
        std::uint64_t getPixelBytes() const;
        const std::shared_ptr<image::ImageData>& getImage() const;
        /// With the glyphs closed up, in pixels.
        double getLength() const;
    };

    /// Where the middle of a glyph is.
    struct PointOnLine {
        math::Vector2d position;
        math::Vector2d direction;
        math::Vector2f screen;
    };

    /// Where `_layOut` put the glyphs on the ground. It depends on the line, the strip, and how
    /// many metres a pixel of the strip takes, and not on the camera: it holds from frame to frame
    /// until one of those changes.
    struct GroundLayout {
        bool valid = false;
        bool vertical = false;
        double pixelToWorld = 0.0;
        double offset = 0.0;       ///< Where the strip begins on the line.
        LabelLine::Cursor cursor;  ///< At the first glyph.
        /// The way that the name is read, before it is turned to read from the left or the top.
        math::Vector2d heading;
        bool placed = false;  ///< Whether `_points` have their ground positions for `reversed`.
        bool reversed = false;
        bool turns = false;  ///< Whether some glyph faces another way than `heading`.
    };

    const Strip& _getStrip() const { return _vertical ? _column : _row; }
    const scene::ICamera& _getCamera() const;
    GroundProjection _getProjection() const;

    bool _fits(const Strip& strip) const;
    void _hide();
    /// Returns false, and makes no bounds, where a glyph would be read upside down.
    bool _layOut(const scene::ICamera& camera);
    /// Sets the screen positions of the glyphs from their places on the ground.
    void _projectGlyphs(const GroundProjection& project);
    bool _facesOneWay(const GroundProjection& project) const;
    void _boundGlyphs();
    void _placeOnGround(LabelLine::Cursor cursor, double offset);
    void _forgetLayout() { _ground.valid = false; }
    bool _areGlyphsInLine() const;
    /// Writes the quads of the glyphs where they lie flat on the ground.
    void _layOnGround(std::span<LabelQuad> quads, const GroundProjection& project,
                      std::uint32_t color, const math::Vector2f& origin,
                      const math::Vector2f& texel) const;

    math::Box2f _getUprightBox(const PolylineLabelChunkData& cell, const PointOnLine& point,
                               const GroundProjection& project) const;

    const view::IRenderView& _view;
    math::Vector2f _center;
    Strip _row{&math::Vector2f::x};
    Strip _column{&math::Vector2f::y};
    LabelLine _line;

    GroundLayout _ground;

    // The layout of this frame.
    std::vector<PointOnLine> _points;  ///< By glyph.

public:
    /// What the icon keeps for each glyph of its name to lay it out, besides its two cells.
    static constexpr std::size_t kGlyphPlaceBytes = sizeof(PointOnLine);

private:
    double _pixelToWorld = 0.0;  ///< Map metres for each pixel of a strip.
    bool _visible = false;
    bool _vertical = false;
    bool _reversed = false;       ///< The name runs against the direction of its line.
    bool _screenAligned = false;  ///< The glyphs face the screen instead of lying on the map.
};

}  // namespace orvex::geometry::label
