#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/style/StyleBudget.h"
#include "geometry/style/StylesBase.h"

namespace orvex::geometry::style {

/// A style that is a run of columns in a palette, each three texels high: the fill colour, the
/// outline colour, and the widths. All its texture coordinates are the centre of its first texel.
class PalleteStyleBase : public StyleBase {
public:
    const math::Vector2f& getLeftTopUv() const override { return _uv; }
    const math::Vector2f& getRightBottomUv() const override { return _uv; }
    const math::Vector2f& getCenterUv() const override { return _uv; }

protected:
    using StyleBase::StyleBase;

    math::Vector2f _uv;
};

/// One column, the same at every level. Its third texel is (body width, outline width, 0, 255).
class PalleteStyle final : public PalleteStyleBase {
public:
    explicit PalleteStyle(const StyleData& data);

    void build(const std::shared_ptr<image::ImageData>& image,
               const base::toolkit::RectangleI& rect) override;
};

/// One column a level. The third texel of each is (total width, outline width, dash row, 0).
/// It stays invisible until it has a place in a palette.
class PalletePerLevelStyle final : public PalleteStyleBase {
public:
    /// `datas` holds one record for each level from 0.
    explicit PalletePerLevelStyle(std::vector<StyleData> datas);

    void build(const std::shared_ptr<image::ImageData>& image,
               const base::toolkit::RectangleI& rect) override;

    using PalleteStyleBase::getData;
    const StyleData& getData(std::int32_t level) const override;
    bool hasDash() const override { return _hasDash; }

    /// The widest body of any level.
    float getMaxWidth() const { return _maxWidth; }

private:
    float _maxWidth = 0.0f;
    bool _hasDash = false;
};

/// A collection whose texels are data, and so are sampled without filtering.
class PalleteStylesBase : public StylesBase {
public:
    std::shared_ptr<graphics::texture::ITexture> getTexture(
        graphics::device::IGraphicsDevice* device) const override;

protected:
    using StylesBase::StylesBase;
};

/// A palette of single-level styles; style i is column i. The ids must run from 0 without a gap,
/// or `build` throws `std::out_of_range`.
class PalleteStyles final : public PalleteStylesBase {
public:
    explicit PalleteStyles(std::string name) : PalleteStylesBase(std::move(name)) {}

private:
    std::shared_ptr<image::ImageData> _doBuild() override;
};

/// A palette of per-level styles, and the dashes that they use.
///
/// Row k is dash k, row 0 being the dash that is always on. Its first texel is (period, prescaled,
/// scale, 255); texel 1 + p describes the segment at position p: (start, length, on, 255). Below
/// the dashes the styles lie side by side, in bands three rows high.
class PalletePerLevelStyles final : public PalleteStylesBase {
public:
    PalletePerLevelStyles(std::string name, std::int32_t minLevel, std::int32_t maxLevel,
                          std::vector<DashStyleData> dashes);

    /// What the image that `build` makes of the styles added so far takes, in bytes, known before
    /// it is made.
    std::uint64_t getPaletteBytes() const;

    /// The same with `moreStyles` styles of `columns` columns each added, known before they are
    /// made.
    std::uint64_t getPaletteBytes(std::size_t moreStyles, int columns) const;

    /// Keeps `claim`, which pays for the palette, for as long as the palette lives.
    void holdClaim(std::shared_ptr<StyleBudget::Claim> claim) { _claim = std::move(claim); }

private:
    /// The sides of the image, and the width of a band of styles.
    struct Layout {
        int bandWidth = 0;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };

    std::shared_ptr<image::ImageData> _doBuild() override;
    /// As `_doBuild` lays the palette out, the dashes that it drops left out or solid, with
    /// `moreStyles` of `moreColumns` columns each that are not added yet.
    Layout _layout(std::size_t moreStyles = 0, int moreColumns = 0) const;
    void _dropOversizedDashes();
    void _placeStyles(const std::shared_ptr<image::ImageData>& image, int bandWidth) const;

    std::vector<DashStyleData> _dashes;
    std::int32_t _levelCount;
    std::shared_ptr<StyleBudget::Claim> _claim;
};

}  // namespace orvex::geometry::style
