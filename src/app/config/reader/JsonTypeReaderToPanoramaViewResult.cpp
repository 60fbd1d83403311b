/*
 * Turns the bytes of a panorama view document into a result object holding terrain, technique,
 * request addresses and layer data, and passes it to the callback. Optional values of the wrong
 * kind fall back to defaults, while a missing terrain, technique or base layer rejects the whole
 * document, and the callback then gets the reader's null data. The two readers made at the end
 * differ in how they obtain the technique. Nothing is installed in the view here.
 */
#include "app/config/reader/JsonTypeReaderToPanoramaViewResult.h"

#include <json/value.h>

#include "app/config/builder/Documents.h"
#include "app/config/builder/MetalRenderingInfoMaker.h"
#include "app/config/builder/RenderingInfoMaker.h"
#include "app/config/builder/SceneInfoMaker.h"
#include "base/container/ByteArray.h"
#include "graphics/device/IGraphicsDevice.h"
#include "scene/terrain/ITerrain.h"
#include "scene/terrain/TerrainOption.h"
#include "view/IRenderView.h"

namespace orvex::content::reader {

namespace builder = app::config::builder;
using app::config::ConfigData;

namespace {

constexpr const char* kTerrainsFolder = "svc/config/terrains/";
/// Tiles outside the camera's view may be this many times as coarse.
constexpr double kUnvisibleCoarseness = 4.0;

/// The member if it is of that kind, else null: a document's wrong kinds count as missing.
const Json::Value& member(const Json::Value& object, const char* key) {
    // Static, because the function returns a reference that must outlive the call. A member found
    // is a reference into `object`, which must therefore outlive its use. As a null value is
    // itself accepted as `object`, lookups can be chained without checks in between.
    static const Json::Value kNull;
    return object.isObject() && object.isMember(key) ? object[key] : kNull;
}

// Only real text counts: the number 12 gives empty text here, where `asString` alone would give
// "12".
std::string text(const Json::Value& object, const char* key) {
    const Json::Value& value = member(object, key);
    return value.isString() ? value.asString() : std::string();
}

/// A flag written as a Boolean or as a number; anything else leaves `otherwise`.
bool flag(const Json::Value& object, const char* key, bool otherwise) {
    const Json::Value& value = member(object, key);
    if (value.isBool()) {
        return value.asBool();
    }
    // 0 gives false and 2 gives true. A number such as 1.0 counts as whole and gives true, while
    // 1.5 or the text "true" leaves `otherwise`.
    return value.isIntegral() ? value.asInt64() != 0 : otherwise;
}

// Callers can loop over the answer unchecked. An object under the key counts as empty too, since a
// loop would otherwise run over its members' values.
const Json::Value& list(const Json::Value& object, const char* key) {
    static const Json::Value kEmpty(Json::arrayValue);
    const Json::Value& value = member(object, key);
    return value.isArray() ? value : kEmpty;
}

}  // namespace

JsonTypeReaderToPanoramaViewResultBase::JsonTypeReaderToPanoramaViewResultBase(
    view::IRenderView* view, const std::string& contentType)
    : TypeReaderBase(contentType), _view(view) {}

void JsonTypeReaderToPanoramaViewResultBase::read(const std::shared_ptr<ByteArray>& bytes,
                                                  const std::shared_ptr<ICommand>&,
                                                  ContentCallback callback) {
    // Stands as the answer for whatever fails below: no view, too few bytes or a document that
    // throws.
    std::shared_ptr<ViewResult> result = _nullData;
    if (_view && bytes && bytes->getLength() >= builder::kShortestDocument) {
        try {
            result = _makeViewResult(*bytes);
        } catch (const std::bad_alloc&) {
            throw;  // The document is read again once memory is back, not taken for a bad one.
        } catch (const std::exception& error) {
            builder::LogUnusable("the panorama view document", error.what());
        }
    }
    // Runs once per read, for good and bad documents alike, so the requester gets its answer; only
    // running out of memory leaves without it. The null check covers documents that were parsed
    // but rejected.
    callback(result ? result : _nullData);
}

void JsonTypeReaderToPanoramaViewResultBase::release() {
    TypeReaderBase::release();
    // A read after this skips the document and passes null to the callback, as the null data is
    // gone too.
    _view = nullptr;
    _nullData.reset();
}

std::shared_ptr<JsonTypeReaderToPanoramaViewResultBase::ViewResult>
JsonTypeReaderToPanoramaViewResultBase::_makeViewResult(const ByteArray& bytes) const {
    const Json::Value root = builder::ParseDocument(bytes, builder::kMaxViewDocumentBytes);
    if (!root.isObject()) {
        return nullptr;
    }
    auto result = std::make_shared<ViewResult>();
    result->terrain = _makeTerrainSysytem(member(root, "terrain"));
    // A text such as "250" is not an integer and leaves the default of 100 metres.
    if (const Json::Value& range = member(root, "default_search_range"); range.isInt()) {
        result->defaultSearchRange = range.asInt();
    }
    if (const Json::Value& range = member(root, "extended_search_range"); range.isInt()) {
        result->extendedSearchRange = range.asInt();
    }
    // The map's key: whether the provider's logo is shown.
    result->displayLogo = flag(root, "display_logo", result->displayLogo);
    result->technique = _makeTechnique(text(root, "technique"));
    for (const Json::Value& entry : list(root, "request_uris")) {
        // If two entries have the same type, the later one wins.
        result->uris[text(entry, "type")] =
            app::config::uri::UriData::MakeUriData(text(entry, "uri"));
    }
    const Json::Value& panoramas = member(root, "panorama");
    const Json::Value& base = member(panoramas, "basepanorama");
    // The base panorama is required, whereas overlays may be missing altogether.
    if (!base.isObject()) {
        return nullptr;
    }
    _makeLayerData(result->baseConfig, base);
    // Keeps the order of the document. An overlay that is not an object still adds a config,
    // without name or layers.
    for (const Json::Value& overlay : list(panoramas, "overlaypanorama")) {
        ConfigData config;
        _makeLayerData(config, overlay);
        result->overlayConfigs.push_back(std::move(config));
    }
    // Checked last, once all parts have been read. A base panorama whose "layers" holds no object
    // ends up here as well.
    if (!result->terrain || !result->technique || result->baseConfig.layers.empty()) {
        return nullptr;
    }
    return result;
}

// Adds to the layers that `config` already has, so callers pass a fresh one. List entries that are
// not objects are skipped.
void JsonTypeReaderToPanoramaViewResultBase::_makeLayerData(ConfigData& config,
                                                            const Json::Value& entry) {
    config.name = text(entry, "name");
    for (const Json::Value& layer : list(entry, "layers")) {
        if (layer.isObject()) {
            config.layers.push_back(app::config::MakePanoramaLayerData(layer));
        }
    }
}

std::shared_ptr<scene::ITerrain> JsonTypeReaderToPanoramaViewResultBase::_makeTerrainSysytem(
    const Json::Value& entry) const {
    // A missing terrain document reads as an empty one.
    const auto document =
        builder::ReadDocument(*_view->getAssetManager(), kTerrainsFolder + text(entry, "system"));
    auto terrain = builder::PanoramaSceneInfoMaker::MakeTerrainSysytem(
        *_view, document.value_or(Json::Value(Json::objectValue)));
    // Works on a copy of what the terrain document set, so that the view document's own entries
    // override single values and the rest survives `setOption`.
    scene::TerrainOption option = terrain->getOption();
    if (const Json::Value& resolution = member(entry, "tile_resolution"); resolution.isInt()) {
        const float displayScale = _view->getGraphicsDevice()->getInfo().display.displayScale;
        // A resolution of 256 on a display of scale 2 gives 512 for visible tiles and 2048 for the
        // others. Without the key, both keep the terrain's values.
        option.visible_tile_resolution = static_cast<float>(resolution.asInt()) * displayScale;
        option.unvisible_tile_resolution = option.visible_tile_resolution * kUnvisibleCoarseness;
    }
    if (const Json::Value& level = member(entry, "max_level"); level.isInt()) {
        option.max_level = level.asInt();
    }
    terrain->setOption(option);
    return terrain;
}

// A panorama's technique states its clear values once, for all render passes.

JsonTypeReaderToPanoramaViewResult::Technique JsonTypeReaderToPanoramaViewResult::_makeTechnique(
    const std::string& name) const {
    if (_view->getGraphicsDevice()->getInfo().renderer.deviceType ==
        graphics::device::GraphicsDeviceType::Vulkan) {
        // Without a technique `_makeViewResult` gives null, so on a Vulkan device this reader
        // answers with its null data.
        return nullptr;
    }
    return builder::RenderingInfoMaker::MakeTechnique(*_view, name,
                                                      builder::ClearValueScope::Document);
}

JsonTypeReaderToMetalPanoramaViewResult::Technique
JsonTypeReaderToMetalPanoramaViewResult::_makeTechniqueForMetal(const std::string& name) const {
    // The device type is not looked at here; choosing this reader is what selects the Metal maker.
    return builder::MetalRenderingInfoMaker::MakeTechnique(*_view, name,
                                                           builder::ClearValueScope::Document);
}

}  // namespace orvex::content::reader

namespace orvex::content::factory::PanoramaViewReaderFactory {

std::shared_ptr<reader::ITypeReader> CreateJsonTypeReaderToPanoramaViewResult(
    view::IRenderView* view, const std::string& contentType) {
    // A null view is not refused at this point; reads then answer with the null data.
    return std::make_shared<reader::JsonTypeReaderToPanoramaViewResult>(view, contentType);
}

std::shared_ptr<reader::ITypeReader> CreateJsonTypeReaderToMetalPanoramaViewResult(
    view::IRenderView* view, const std::string& contentType) {
    return std::make_shared<reader::JsonTypeReaderToMetalPanoramaViewResult>(view, contentType);
}

}  // namespace orvex::content::factory::PanoramaViewReaderFactory
