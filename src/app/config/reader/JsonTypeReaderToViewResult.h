#pragma once

#include <json/forwards.h>

#include <cstddef>
#include <memory>
#include <string>

#include "app/config/builder/ViewResult.h"
#include "content/reader/TypeReaderBase.h"

namespace orvex::content::reader {

/// Reads a view document, at once and on the frame thread. A document that can't make a whole view
/// is logged and answered with the null data. Each kind of device derives its own reader.
class JsonTypeReaderToViewResultBase : public TypeReaderBase {
public:
    /// The layers that a view may have, its base map's and its overlays' together. Each makes scene
    /// layers, asks for its own style and selects, loads and keeps its own tiles, so the view's
    /// cost grows with their number. The service's own views have seven, and the bundle knows
    /// fourteen kinds of layer; what a screen can show of more is lost under the others. An overlay
    /// without layers counts as one. The layers past this number are dropped, with one error line
    /// for the document.
    static constexpr std::size_t kMaxLayers = 32;

    /// The side of the largest window that a view is drawn in, in points.
    static constexpr double kLargestWindowSide = 2048.0;
    /// The most tiles that a layer may fit across that window. The service's views and the bundle's
    /// terrains ask for tiles of 512 points, two or four across a screen.
    static constexpr double kMostTilesAcross = 8.0;
    /// The smallest tile resolution, in points, that a document may ask for: tiles any smaller
    /// would multiply what every layer selects and loads by the square. A smaller one is raised
    /// to this, with an error line.
    static constexpr double kMinTileResolution = kLargestWindowSide / kMostTilesAcross;

    JsonTypeReaderToViewResultBase(view::IRenderView* view, const std::string& contentType);

    void read(const std::shared_ptr<ByteArray>& bytes, const std::shared_ptr<ICommand>& command,
              ContentCallback callback) override;
    std::shared_ptr<IObject> getNullData() const override { return _nullData; }
    void release() override;

protected:
    using Technique = std::shared_ptr<graphics::effect::IEffectTechnique>;

    /// Null if there is no such technique.
    virtual Technique _makeTechnique(const std::string& name) = 0;

    view::IRenderView* _view;

private:
    using ViewResult = app::config::builder::ViewResult;

    /// These throw with the reason why the document is unusable.
    std::shared_ptr<ViewResult> _makeViewResult(const ByteArray& bytes);
    std::shared_ptr<scene::ITerrain> _makeTerrainSysytem(const Json::Value& entry) const;

    std::shared_ptr<ViewResult> _nullData = std::make_shared<ViewResult>();
};

/// For the OpenGL ES device.
class JsonTypeReaderToViewResult final : public JsonTypeReaderToViewResultBase {
public:
    using JsonTypeReaderToViewResultBase::JsonTypeReaderToViewResultBase;

private:
    Technique _makeTechnique(const std::string& name) override;
};

/// For the Metal device.
class JsonTypeReaderToMetalMapViewResult final : public JsonTypeReaderToViewResultBase {
public:
    using JsonTypeReaderToViewResultBase::JsonTypeReaderToViewResultBase;

private:
    Technique _makeTechnique(const std::string& name) override;
};

}  // namespace orvex::content::reader

namespace orvex::content::factory::MapReaderFactory {

/// The reader of the view's kind of device.
std::shared_ptr<reader::ITypeReader> CreateJsonTypeReaderToViewResult(
    view::IRenderView* view, const std::string& contentType);

}  // namespace orvex::content::factory::MapReaderFactory
