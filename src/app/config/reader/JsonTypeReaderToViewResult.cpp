/*
 * Builds everything a map view starts from out of one JSON document: flags, languages, base map
 * and overlay layers, terrain and technique. `read` catches what the steps below it throw, so a
 * document yields either a whole view or the null data, not a partial one. The layers of all the
 * maps share one allowance, used up in document order with the base map first. The derived readers
 * differ just in which maker supplies the technique, and the factory at the end picks between them
 * by the device type.
 */
#include "app/config/reader/JsonTypeReaderToViewResult.h"

#include <json/value.h>

#include <algorithm>
#include <new>
#include <stdexcept>

#include "app/config/builder/Documents.h"
#include "app/config/builder/MetalRenderingInfoMaker.h"
#include "app/config/builder/RenderingInfoMaker.h"
#include "app/config/builder/SceneInfoMaker.h"
#include "base/DocumentNames.h"
#include "base/container/ByteArray.h"
#include "common/Log.h"
#include "graphics/device/IGraphicsDevice.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/TerrainOption.h"
#include "view/IRenderView.h"

namespace orvex::content::reader {

namespace builder = app::config::builder;
namespace names = base::names;
using app::config::ConfigData;

namespace {

/// Tiles outside the camera's view may be this many times as coarse.
constexpr double kUnvisibleCoarseness = 4.0;

/// Throws, rather than returning, because it abandons the whole document from however deep in its
/// reading it is; `read` catches it and logs the document as unusable.
void Require(bool condition, const char* otherwise) {
    if (!condition) {
        throw std::runtime_error(otherwise);
    }
}

// A missing key reads as null, which `asBool` would turn into false; the check keeps the caller's
// default instead. An explicit false is not null and still counts.
bool ReadFlag(const Json::Value& flag, bool otherwise) {
    return flag.isNull() ? otherwise : flag.asBool();
}

}  // namespace

JsonTypeReaderToViewResultBase::JsonTypeReaderToViewResultBase(view::IRenderView* view,
                                                               const std::string& contentType)
    : TypeReaderBase(contentType), _view(view) {}

void JsonTypeReaderToViewResultBase::read(const std::shared_ptr<ByteArray>& bytes,
                                          const std::shared_ptr<ICommand>&,
                                          ContentCallback callback) {
    std::shared_ptr<ViewResult> result = _nullData;
    // After `release` the view is null, and the test for it comes first, so the bytes are not
    // looked at then.
    if (_view && bytes->getLength() >= builder::kShortestDocument) {
        try {
            result = _makeViewResult(*bytes);
        } catch (const std::bad_alloc&) {
            throw;  // The document is read again once memory is back, not taken for a bad one.
        } catch (const std::exception& error) {
            builder::LogUnusable("the view document", error.what());
        }
    }
    callback(result);
}

// Leaves the reader without a view or null data: a later `read` calls back with a null pointer,
// and `getNullData` returns null too.
void JsonTypeReaderToViewResultBase::release() {
    TypeReaderBase::release();
    _view = nullptr;
    _nullData.reset();
}

std::shared_ptr<builder::ViewResult> JsonTypeReaderToViewResultBase::_makeViewResult(
    const ByteArray& bytes) {
    const Json::Value root = builder::ParseDocument(bytes, builder::kMaxViewDocumentBytes);
    auto result = std::make_shared<ViewResult>();
    // The defaults are those that a new ViewResult carries, so they are set in that type and not
    // here.
    result->displayLogo = ReadFlag(root["display_logo"], result->displayLogo);
    result->clickable = ReadFlag(root["clickable"], result->clickable);

    for (const Json::Value& language : root["languages"]) {
        result->languages.insert(language.asString());
    }
    // The set is never left empty: a document that names no language gets Korean.
    if (result->languages.empty()) {
        result->languages.insert("ko");
    }

    std::size_t room = kMaxLayers;
    std::size_t dropped = 0;
    result->baseConfig = ConfigData::MakeConfigData(root["maps"]["basemap"], room, &dropped);
    Require(!result->baseConfig.layers.empty(), "its base map has no layers");
    // Relies on `MakeConfigData` keeping no more layers than `room`, since the unsigned count
    // would wrap otherwise. With 32 to start from, a base map of 7 leaves 25, an overlay of 20
    // leaves 5, and one without layers leaves 4.
    room -= result->baseConfig.layers.size();
    for (const Json::Value& overlay : root["maps"]["overlays"]) {
        // Once the allowance is used up, an overlay gets no configuration at all, and its layers
        // are only counted for the error line. The check also guarantees room for at least one,
        // which the subtraction of 1 for an empty overlay needs.
        if (room == 0) {
            dropped += overlay["layers"].size();
            continue;
        }
        result->overlayConfigs.push_back(ConfigData::MakeConfigData(overlay, room, &dropped));
        // One without layers still makes a configuration of its own.
        room -= std::max<std::size_t>(result->overlayConfigs.back().layers.size(), 1);
    }
    if (dropped > 0) {
        common::log2Error(common::kCoreTag,
                          "the view document lists %zu layers past the %zu that a view may have; "
                          "they are dropped",
                          dropped, kMaxLayers);
    }

    // The technique comes last, so that a bad document costs no shaders and no render targets.
    result->terrain = _makeTerrainSysytem(root["terrain"]);
    result->technique = _makeTechnique(root["technique"].asString());
    // The makers answer an unknown name with null instead of throwing, so it is turned into a
    // failure here.
    Require(result->technique != nullptr, "it names no usable technique");
    return result;
}

// Starts from the options of the named terrain document and lets the view document override the
// tile resolution and the maximum level. Keys that the view document leaves out keep the terrain's
// own values.
std::shared_ptr<scene::ITerrain> JsonTypeReaderToViewResultBase::_makeTerrainSysytem(
    const Json::Value& entry) const {
    const auto document = builder::ReadDocument(
        *_view->getAssetManager(), names::kTerrainsFolder + entry["system"].asString());
    Require(document.has_value(), "it names no usable terrain");
    auto terrain = builder::MapSceneInfoMaker::MakeTerrainSysytem(*_view, *document);

    // A working copy: the terrain sees the changes only through `setOption`, after all the checks
    // have passed.
    scene::TerrainOption option = terrain->getOption();
    if (const Json::Value& resolution = entry["tile_resolution"]; !resolution.isNull()) {
        const float displayScale = _view->getGraphicsDevice()->getInfo().display.displayScale;
        float points = static_cast<float>(resolution.asInt());
        // Zero and negative values are left as they are, so that the check below refuses the
        // document instead of raising them to the minimum.
        if (points > 0.0f && points < kMinTileResolution) {
            common::log2Error(common::kCoreTag,
                              "the view document's tile resolution %d is raised to %g, the finest "
                              "that a view may ask for",
                              resolution.asInt(), kMinTileResolution);
            points = static_cast<float>(kMinTileResolution);
        }
        // The document gives points and the terrain takes pixels. A request for 100 is raised to
        // 256, which at a display scale of 3 makes 768 for visible tiles and 3072 for the others.
        option.visible_tile_resolution = points * displayScale;
        option.unvisible_tile_resolution = option.visible_tile_resolution * kUnvisibleCoarseness;
    }
    if (const Json::Value& level = entry["max_level"]; !level.isNull()) {
        option.max_level = level.asInt();
    }

    // The checks run on the merged options, so a bad value is refused whether it came from the
    // terrain document or from the view document.
    Require(option.root_size > 0, "its terrain has no size");
    Require(option.visible_tile_resolution > 0 && option.unvisible_tile_resolution > 0,
            "its tile resolution is not positive");
    Require(option.max_level >= option.min_level &&
                option.max_level <= scene::TerrainOption::kDeepestLevel,
            "its maximum level is out of range");
    terrain->setOption(option);
    return terrain;
}

JsonTypeReaderToViewResult::Technique JsonTypeReaderToViewResult::_makeTechnique(
    const std::string& name) {
    return builder::RenderingInfoMaker::MakeTechnique(*_view, name);
}

JsonTypeReaderToMetalMapViewResult::Technique JsonTypeReaderToMetalMapViewResult::_makeTechnique(
    const std::string& name) {
    return builder::MetalRenderingInfoMaker::MakeTechnique(*_view, name);
}

}  // namespace orvex::content::reader

namespace orvex::content::factory::MapReaderFactory {

// Any device type other than Metal gets the OpenGL ES reader. The view is dereferenced here, so it
// must not be null and must have its graphics device already.
std::shared_ptr<reader::ITypeReader> CreateJsonTypeReaderToViewResult(
    view::IRenderView* view, const std::string& contentType) {
    if (view->getGraphicsDevice()->getInfo().renderer.deviceType ==
        graphics::device::GraphicsDeviceType::Metal) {
        return std::make_shared<reader::JsonTypeReaderToMetalMapViewResult>(view, contentType);
    }
    return std::make_shared<reader::JsonTypeReaderToViewResult>(view, contentType);
}

}  // namespace orvex::content::factory::MapReaderFactory
