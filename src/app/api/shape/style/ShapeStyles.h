#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/api/ApiObjectBase.h"
#include "app/api/shape/style/ShapeStyleData.h"

namespace orvex::graphics::device {
class IGraphicsDevice;
}

namespace orvex::geometry::style {
class IStyle;
class IStyles;
class IStylesSet;
}  // namespace orvex::geometry::style

namespace orvex::app::api::shape::style {

using StylePtr = std::shared_ptr<geometry::style::IStyle>;
using StylesSetPtr = std::shared_ptr<geometry::style::IStylesSet>;

/// A polygon style set of the host, as its shapes use it. Once initialized it is only read, and
/// from any thread; it works on after its release for the shapes that still hold it.
class IPolygonStyle : public IApiObject {
public:
    /// Null for an index beyond the set, or a style without entries: nothing is drawn with that.
    virtual StylePtr getStyle(std::uint32_t index) const = 0;
    virtual const StylesSetPtr& getStylesSet() const = 0;
    /// The name of the set's palette in the styles set, under which shapes put their geometry.
    virtual const std::string& getStylesName() const = 0;
    virtual const PolygonMultiStyleDatas& getDatas() const = 0;
};

/// The same for polylines.
class IPolylineStyle : public IApiObject {
public:
    virtual const StylesSetPtr& getStylesSet() const = 0;
    virtual StylePtr getStyle(std::uint32_t index) const = 0;
    virtual const std::string& getStylesName() const = 0;
    virtual const PolylineMultiStyleDatas& getDatas() const = 0;
};

/// Builds one palette of per-level styles from its records, and registers it in the manager's
/// styles set. A set that is removed and added again under the same id gets a palette of its own;
/// the owner unregisters the old one once no shape holds it. Frame thread, but for the getters.
template <class I, class Datas>
class ShapeStyleBase : public ApiObjectBase<I> {
public:
    ShapeStyleBase(IAppEngine* engine, view::IRenderView* renderView, Datas datas,
                   StylesSetPtr stylesSet);

    StylePtr getStyle(std::uint32_t index) const override;
    const StylesSetPtr& getStylesSet() const override { return _stylesSet; }
    const std::string& getStylesName() const override { return _stylesName; }
    const Datas& getDatas() const override { return _datas; }

    /// Takes the palette out of the styles set, for a set that no shape uses any more. The
    /// styles already handed out stay valid. Frame thread only.
    void unregister(graphics::device::IGraphicsDevice* device);

protected:
    void _doInitialize() override;

private:
    std::shared_ptr<geometry::style::IStyles> _palette;
    std::vector<StylePtr> _styles;  ///< By index; null where a style has no entries.
    StylesSetPtr _stylesSet;
    Datas _datas;
    std::string _stylesName;
};

class PolygonStyle final : public ShapeStyleBase<IPolygonStyle, PolygonMultiStyleDatas> {
public:
    PolygonStyle(IAppEngine* engine, view::IRenderView* renderView, PolygonMultiStyleDatas datas,
                 StylesSetPtr stylesSet);
    /// The one style becomes style 0.
    PolygonStyle(IAppEngine* engine, view::IRenderView* renderView, PolygonStyleDatas datas,
                 StylesSetPtr stylesSet);
};

class PolylineStyle final : public ShapeStyleBase<IPolylineStyle, PolylineMultiStyleDatas> {
public:
    PolylineStyle(IAppEngine* engine, view::IRenderView* renderView, PolylineMultiStyleDatas datas,
                  StylesSetPtr stylesSet);
    PolylineStyle(IAppEngine* engine, view::IRenderView* renderView, PolylineStyleDatas datas,
                  StylesSetPtr stylesSet);
};

}  // namespace orvex::app::api::shape::style
