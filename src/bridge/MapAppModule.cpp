/*
 * Keeps what the bridge holds for each view name, and hands the engine work that looks its view up
 * again when it runs. Posted tasks and wrapped completions hold module and view weakly and go
 * through `_findAddressee`, which asks `findView`; that is where a stopped engine, a leaving view
 * or a new view under an old name is turned away. Images take another path: `getAssetId` names a
 * picture by its content, and `convertImage` decodes it only if the view's resources lack that
 * name.
 */
#include "bridge/MapAppModule.h"

#include <orvex/maps/Exceptions.h>

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "app/AppShareBoard.h"
#include "app/IAppEngine.h"
#include "app/api/ExternalResourceManager.h"
#include "base/command/Command.h"
#include "bridge/event/EventMediator.h"
#include "common/Log.h"
#include "content/asset/AssetManager.h"
#include "platform/Md5.h"
#include "public_api/values/ShortOfMemory.h"
#include "view/IRenderView.h"

namespace orvex::bridge {

using common::kApiTag;
using Bytes = platform::Image::Bytes;

namespace {

// A PNG is a signature and then chunks, each of a length, a type, the data and a checksum.
constexpr std::size_t kSignatureSize = 8;
constexpr std::size_t kLengthSize = 4;
constexpr std::size_t kTypeSize = 4;
constexpr std::size_t kChecksumSize = 4;
constexpr std::size_t kEmptyChunkSize = kLengthSize + kTypeSize + kChecksumSize;

/// The size of the chunk with which `bytes` begin, if all of it is there.
std::optional<std::size_t> WholeChunkSize(Bytes bytes) {
    // The four length bytes must be there before `first` may take them.
    if (bytes.size() < kEmptyChunkSize) {
        return std::nullopt;
    }
    // The length is big-endian: 00 00 01 02 gives 258, so the whole chunk takes 270 bytes. The sum
    // is made in 64 bits because in 32 a length near the maximum would wrap, and a cut chunk would
    // seem whole.
    std::uint64_t dataSize = 0;
    for (const std::uint8_t byte : bytes.first(kLengthSize)) {
        dataSize = dataSize << 8 | byte;
    }
    const std::uint64_t size = kEmptyChunkSize + dataSize;
    // The narrowing to `std::size_t` loses nothing, since it happens only for a size no greater
    // than that of `bytes`.
    return size <= bytes.size() ? std::optional<std::size_t>(size) : std::nullopt;
}

// Looks up without inserting. `operator[]` would leave a null entry under an unknown name, and the
// `contains` checks of the adding methods would then take it for an existing one.
template <class Table>
typename Table::mapped_type FindOrNull(const Table& table, const std::string& viewName) {
    const auto found = table.find(viewName);
    return found != table.end() ? found->second : nullptr;
}

}  // namespace

MapAppModule::MapAppModule(std::shared_ptr<app::IAppEngine> engine) : _engine(std::move(engine)) {}

MapAppModule::~MapAppModule() {
    common::log2Debug(kApiTag, "MapAppModule dealloc");
}

void MapAppModule::checkInitialized() const {
    if (!_initialized) {
        common::log2Error(kApiTag, "Throw Excpetion!!! Reason : API Not Initialized.");
        throw maps::OXInitializeException("Not initialized");
    }
}

void MapAppModule::dispose() {
    common::log2Debug(kApiTag, "MapAppModule dispose");
    // Only the module's hold ends here: a board or mediator that a caller still shares lives on.
    _shareBoards.clear();
    _eventMediators.clear();
}

void MapAppModule::addEventMediator(const std::string& viewName) {
    if (!_eventMediators.contains(viewName)) {
        // The right side is evaluated before `operator[]`, so if making the mediator throws, no
        // null entry stays under the name.
        _eventMediators[viewName] = std::make_shared<app::EventMediator>(_engine.get(), viewName);
    }
}

void MapAppModule::renewEventMediator(const std::string& viewName) {
    try {
        auto renewed = std::make_shared<app::EventMediator>(_engine.get(), viewName);
        _eventMediators.insert_or_assign(viewName, std::move(renewed));
    } catch (const std::bad_alloc&) {
        common::log2Error(
            common::kApiTag,
            "the events of view %s go on through the listeners that it had: memory is "
            "too short for new ones",
            viewName.c_str());
    }
}

void MapAppModule::removeEventMediator(const std::string& viewName) {
    _eventMediators.erase(viewName);
}

std::shared_ptr<app::EventMediator> MapAppModule::getEventMediator(
    const std::string& viewName) const {
    return FindOrNull(_eventMediators, viewName);
}

void MapAppModule::addAppShareBoard(const std::string& viewName) {
    if (!_shareBoards.contains(viewName)) {
        // The board is tied to the render view that has the name now. Since a later call keeps the
        // board, a new view of the same name needs `removeAppShareBoard` first.
        _shareBoards[viewName] =
            std::make_shared<app::AppShareBoard>(_engine, getRenderView(viewName));
    }
}

void MapAppModule::removeAppShareBoard(const std::string& viewName) {
    _shareBoards.erase(viewName);
}

std::shared_ptr<app::AppShareBoard> MapAppModule::getAppShareBoard(
    const std::string& viewName) const {
    return FindOrNull(_shareBoards, viewName);
}

std::shared_ptr<view::IRenderView> MapAppModule::getRenderView(const std::string& viewName) const {
    return _engine->getRenderView(viewName);
}

std::optional<HostedView> MapAppModule::findView(const std::string& viewName) const {
    auto renderView = getRenderView(viewName);
    if (!renderView) {
        return std::nullopt;
    }
    // Identity is compared, not just the name, so a new view that has taken a leaving view's name
    // is found. Once the old view is destroyed, `lock` gives null, which cannot equal the non-null
    // `renderView`, and the entry hides nothing.
    if (const auto leaving = _leaving.find(viewName);
        leaving != _leaving.end() && leaving->second.lock() == renderView) {
        return std::nullopt;
    }
    // The record owns only the render view; the module and engine are plain references, valid
    // while the module lives.
    return HostedView{*this, *_engine, std::move(renderView)};
}

void MapAppModule::onViewLeaving(const std::string& viewName) {
    if (auto renderView = getRenderView(viewName)) {
        // Stored as a weak pointer, so that this entry does not prolong the view's life.
        _leaving[viewName] = std::move(renderView);
    }
}

void MapAppModule::onViewReleased(const std::string& viewName) {
    _leaving.erase(viewName);
}

void MapAppModule::post(const std::string& viewName, ViewTask task) const {
    // The engine owns the command, so the command must not own the engine.
    try {
        // The view is looked up now, to fix which one is meant, and again when the command runs.
        // If no view has the name now, `addressee` stays empty and the task will not run, even if
        // such a view is added before the frame.
        _engine->invoke(base::command::MakeCommand(
            [module = weak_from_this(), viewName,
             addressee = std::weak_ptr(getRenderView(viewName)), task = std::move(task)] {
                // `self` is held until the task returns, so the references in the record stay
                // valid even if the task drops the last other hold on the module.
                if (const auto self = module.lock()) {
                    if (const auto view = self->_findAddressee(viewName, addressee)) {
                        task(*view);
                    }
                }
            }));
    } catch (const std::bad_alloc&) {
        common::log2Error(kApiTag, "a call for the view %s is dropped: memory is too short",
                          viewName.c_str());
        maps::detail::DroppedChanges::note();
    }
}

std::function<void()> MapAppModule::whileHosted(const std::string& viewName,
                                                std::function<void()> completion) const {
    // A wrapper around an empty function would look callable to the engine, and calling it would
    // throw `std::bad_function_call`.
    if (!completion) {
        return {};
    }
    // The engine holds the completion, so the completion must not hold the engine.
    return [module = weak_from_this(), viewName, addressee = std::weak_ptr(getRenderView(viewName)),
            completion = std::move(completion)] {
        if (const auto self = module.lock(); self && self->_findAddressee(viewName, addressee)) {
            completion();
        }
    };
}

std::optional<HostedView> MapAppModule::_findAddressee(
    const std::string& viewName, const std::weak_ptr<view::IRenderView>& addressee) const {
    // Tested first, so that the engine is not asked for views while it is being stopped.
    if (!_initialized) {
        return std::nullopt;
    }
    auto view = findView(viewName);
    return view && view->renderView == addressee.lock() ? std::move(view) : std::nullopt;
}

void MapAppModule::resizeSubView(const std::string& viewName, const platform::Rect& rect) const {
    // The rectangle travels in points and becomes pixels only when the task runs, with the scale
    // that holds then.
    post(viewName,
         [rect](const HostedView& view) { view.renderView->setViewport(view.toViewport(rect)); });
}

ImageDataPtr MapAppModule::getImageData(const platform::ImagePtr& image,
                                        const std::string& viewName) const {
    // What memory is too short for fails this image alone, as a damaged one does, and never
    // throws into the host.
    try {
        return convertImage(image, viewName);
    } catch (const std::bad_alloc& error) {
        common::log2Error(kApiTag, "an image could not be converted: %s", error.what());
        return nullptr;
    }
}

ImageDataPtr MapAppModule::convertImage(const platform::ImagePtr& image,
                                        const std::string& viewName) const {
    const auto resources =
        app::api::ExternalResourceManager::Get(_engine.get(), getRenderView(viewName).get());
    // This comes before the test of the image, so an unknown view gives null even where no image
    // was passed, not the transparent pixel.
    if (!resources) {
        return nullptr;
    }
    if (!image) {
        common::log2Error(kApiTag, "Image is nil");
        // No image has this name.
        return resources->getImage({});
    }

    const std::optional<std::string> assetId = getAssetId(image);
    if (!assetId) {
        common::log2Error(kApiTag, "Getting data from UIImage reference failed");
        return nullptr;
    }
    if (!resources->hasImage(*assetId)) {
        const ImageDataPtr bitmap = convertBitmapObjectToImageData(image, /*pack=*/false);
        // Nothing is added on failure, so the name stays free and a later call tries again.
        if (!bitmap) {
            return nullptr;
        }
        resources->addImage(*assetId, bitmap);
    }
    return resources->getImage(*assetId);
}

std::optional<std::string> MapAppModule::getAssetId(const platform::ImagePtr& image) {
    if (!image) {
        return std::nullopt;
    }
    // An image that cannot be encoded is named empty, for good; one that memory is too short to
    // encode throws, and is named by a later call.
    const std::string& name =
        image->assetId([](Bytes png) { return getPNGDataAssetId(png).value_or(std::string()); });
    // A real name begins with the prefix and so is never empty, which lets the empty string stand
    // for failure.
    return name.empty() ? std::nullopt : std::optional(name);
}

std::optional<std::string> MapAppModule::getPNGDataAssetId(Bytes png) {
    // Without this test, no bytes would still get a name, made from the digest of an empty list.
    if (png.empty()) {
        return std::nullopt;
    }
    return insertAPIPrefix(createMD5(png));
}

std::string MapAppModule::createMD5(Bytes png) {
    std::vector<std::uint8_t> checksums;
    // The signature is skipped without being checked. With eight bytes or fewer nothing is left to
    // walk, and `subspan` is not called past the end.
    Bytes rest = png.size() > kSignatureSize ? png.subspan(kSignatureSize) : Bytes();
    // A whole chunk has at least 12 bytes, so `rest` shrinks at each turn and the loop ends. A
    // chunk with 13 bytes of data takes 25, of which the last 4 are collected.
    while (const auto chunkSize = WholeChunkSize(rest)) {
        // Big-endian in the file, little-endian in the digest.
        const Bytes checksum = rest.first(*chunkSize).last(kChecksumSize);
        // The bytes 12 34 56 78 are stored as 78 56 34 12. The order is part of the image's name:
        // changing it would change the names.
        checksums.insert(checksums.end(), checksum.rbegin(), checksum.rend());
        rest = rest.subspan(*chunkSize);
    }
    return platform::Md5Hex(checksums);
}

std::string MapAppModule::insertAPIPrefix(std::string_view name) {
    return std::string(content::asset::AssetManager::API_RESOURCE_PREFIX).append(name);
}

}  // namespace orvex::bridge
