#include "panorama/app/api/DepthMapManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "base/command/ICommand.h"
#include "common/Log.h"
#include "content/IContentManager.h"
#include "content/reader/ImageTypeReaderToImageData.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/texture/ITexture.h"
#include "image/ImageData.h"
#include "view/IRenderView.h"

namespace orvex::app::api {

namespace {

using content::data::DepthMap;

constexpr const char* kImageContentType = "image";
/// The depth rows of the usual map, without its header row.
constexpr std::uint32_t kTextureWidth = 512;
constexpr std::uint32_t kTextureHeight = 255;

base::io::Uri placeholderDepthMapUri() {
    return base::io::Uri("https://panoramas.invalid/0/0/0.png");
}

/// The images of the maps that the panorama views of the process hold, by address, and held by
/// those views alone. A view that moves to a panorama whose map another view shows takes
/// that image, which the same bytes would decode to, rather than downloading and decoding it
/// again; a map that no view holds any more is downloaded anew. Any thread.
class ShownMaps {
public:
    std::shared_ptr<image::ImageData> find(const std::string& uri) {
        const std::scoped_lock lock(_mutex);
        const auto found = _images.find(uri);
        if (found == _images.end()) {
            return nullptr;
        }
        auto image = found->second.lock();
        if (!image) {
            _images.erase(found);
        }
        return image;
    }

    void add(const std::string& uri, const std::shared_ptr<image::ImageData>& image) {
        const std::scoped_lock lock(_mutex);
        std::erase_if(_images, [](const auto& entry) { return entry.second.expired(); });
        _images.insert_or_assign(uri, image);
    }

private:
    std::mutex _mutex;
    std::unordered_map<std::string, std::weak_ptr<image::ImageData>> _images;
};

ShownMaps& shownMaps() {
    static ShownMaps maps;
    return maps;
}

/// Reads a depth map, and tells one that found no room among the pictures apart from one that
/// could not be read: the first is answered with a placeholder of its own, which is no answer to
/// ask for again, and the second with the null data, which is.
class DepthMapReader final : public content::reader::ImageTypeReaderToImageData {
public:
    DepthMapReader()
        : ImageTypeReaderToImageData(false, kImageContentType, content::PictureKind::DepthMap),
          _noRoom(content::makePlaceholderBitmap(image::PixelFormat::RGBA)) {}

    void read(const std::shared_ptr<content::ByteArray>& bytes,
              const std::shared_ptr<base::command::ICommand>& command,
              content::ContentCallback callback) override {
        const auto lacked = std::make_shared<bool>(false);
        readPicture(
            bytes, command,
            [callback = std::move(callback), lacked, noRoom = _noRoom](const auto& result) {
                callback(*lacked ? noRoom : result);
            },
            [lacked](std::uint64_t) { *lacked = true; });
    }

    bool foundNoRoom(const std::shared_ptr<content::IObject>& result) const override {
        return result && result == _noRoom;
    }

private:
    std::shared_ptr<image::ImageData> _noRoom;
};

}  // namespace

DepthMapManager::~DepthMapManager() {
    _depthMaps.clear();
}

void DepthMapManager::setUri(std::shared_ptr<scene::terrain::TileUriFuncData> data) {
    _uriFunc = [data = std::move(data)](const std::string& imagePath, int n) {
        if (!data || data->templates.empty()) {
            return placeholderDepthMapUri();
        }
        const auto count = static_cast<long>(data->templates.size());
        const std::string& base = data->templates[static_cast<std::size_t>(std::labs(n % count))];
        const std::string path = imagePath.starts_with('/') ? imagePath.substr(1) : imagePath;
        return base::io::Uri(base + path + "_W.png");
    };
}

void DepthMapManager::downloadDepthMap(const std::string& imagePath, const std::string& panoId) {
    if (!_uriFunc) {
        common::log2Info(common::kCoreTag, "Depthmap uri not set.");
        return;
    }
    if (!_renderView || !_imageReader || imagePath.empty()) {
        return;
    }
    cancelDownload();
    _downloadUri = _uriFunc(imagePath, 0);
    if (const auto shown = shownMaps().find(_downloadUri.text)) {
        _takeDepthMap(shown, panoId, _downloadUri);
        return;
    }
    // The placeholder of a view with no address names no server that could answer later.
    const bool isReal = _downloadUri.text != placeholderDepthMapUri().text;
    const content::LoadingOption option{.uri = _downloadUri,
                                        .contentType = _imageReader->getContentType(),
                                        .priority = content::LoadingPriority::High,
                                        .diskCacheType = content::DiskCacheType::None,
                                        .memoryCache = true,
                                        // Asked for again until the next panorama's replaces it.
                                        .retriesPassingFailures = isReal,
                                        .retriesUnreadAnswers = isReal};
    _currentDownload =
        _renderView->getContentManager()->load(option, onDepthMapDecodingComplete(panoId));
}

content::ContentCallback DepthMapManager::onDepthMapDecodingComplete(const std::string& panoId) {
    return [this, panoId, uri = _downloadUri](const std::shared_ptr<content::IObject>& object) {
        _currentDownload.reset();
        const auto image = std::dynamic_pointer_cast<image::ImageData>(object);
        if (!image) {
            common::log2Error(common::kCoreTag, "invalid casting: depth map.");
            return;
        }
        if (!_takeDepthMap(image, panoId, uri) || image->getWidth() <= 1 ||
            image->getHeight() <= 1) {
            return;
        }
        // What the service sent is offered to the other views, as their own memory caches would
        // keep it; the placeholder of a download that failed is not, so each view asks again.
        try {
            shownMaps().add(uri.text, image);
        } catch (const std::exception&) {
            // Not offered: another view that moves here downloads it itself.
        }
    };
}

bool DepthMapManager::_takeDepthMap(const std::shared_ptr<image::ImageData>& image,
                                    const std::string& panoId, const base::io::Uri& uri) {
    // A depth map that memory runs out for is missing until it is asked for again: the panorama
    // is picked with the default depths meanwhile.
    try {
        addDepthMap(image, panoId);
    } catch (const std::exception& error) {
        common::log2Error(common::kCoreTag, "the depth map of panorama %s is missing for now: %s",
                          panoId.c_str(), error.what());
        _isLacking = true;
        return false;
    }
    _keepInTheMemoryCache(uri);
    return true;
}

void DepthMapManager::_keepInTheMemoryCache(const base::io::Uri& uri) {
    // The memory cache keeps, of all the maps, only that of the panorama shown, which this manager
    // holds anyway: a map may be as large as the pictures of a few panoramas, and those that the
    // cache kept of panoramas left behind would take the pictures' room from the panoramas shown.
    if (_keptUri && _keptUri->text != uri.text && _renderView && _renderView->getContentManager()) {
        _renderView->getContentManager()->forgetMemoryCache(*_keptUri);
    }
    _keptUri = uri;
}

void DepthMapManager::addDepthMap(const std::shared_ptr<image::ImageData>& image,
                                  const std::string& panoId) {
    // Made whole before it replaces the maps kept, so that a failure keeps them as they were.
    auto map = std::make_shared<DepthMap>();
    map->initialize(image, panoId);
    if (map->isValid()) {
        _uploadDepthRows(*map);
    }
    decltype(_depthMaps) kept;
    kept.emplace(panoId, std::move(map));
    _depthMaps.swap(kept);
}

void DepthMapManager::_uploadDepthRows(DepthMap& map) const {
    const image::ImageData& image = *map.getImage();
    // Only a map of the usual width has rows that the texture can take whole.
    if (!_renderView || image.getWidth() != kTextureWidth || image.getHeight() < kTextureHeight) {
        return;
    }
    graphics::device::IGraphicsDevice* device = _renderView->getGraphicsDevice();
    if (!device) {
        return;
    }
    auto rows =
        std::make_shared<image::ImageData>(kTextureWidth, kTextureHeight, image.getPixelFormat());
    std::memcpy(rows->getBuffer(), image.getBuffer(),
                std::min(rows->getLength(), image.getLength()));
    const graphics::SamplerType nearest{.minFilter = graphics::SamplerFilterType::Nearest,
                                        .magFilter = graphics::SamplerFilterType::Nearest};
    auto texture =
        device->createTexture2D(kTextureWidth, kTextureHeight, rows->getPixelFormat(), nearest);
    if (texture) {
        texture->upload(rows);
        map.setDepthTexture(std::move(texture));
    }
}

std::shared_ptr<DepthMap> DepthMapManager::getDepthMap(const std::string& panoId) const {
    const auto found = _depthMaps.find(panoId);
    return found == _depthMaps.end() ? nullptr : found->second;
}

void DepthMapManager::removeDepthMap(const std::string& panoId) {
    _depthMaps.erase(panoId);
}

bool DepthMapManager::hasDepthmap(const std::string& panoId) const {
    const auto map = getDepthMap(panoId);
    return map && map->isValid();
}

void DepthMapManager::cancelDownload() {
    _isLacking = false;
    if (_currentDownload) {
        _currentDownload->cancel();
        _currentDownload.reset();
    }
}

void DepthMapManager::_doInitialize() {
    _imageReader = std::make_shared<DepthMapReader>();
    if (_renderView && _renderView->getContentManager()) {
        _renderView->getContentManager()->addTypeReader(_imageReader);
    }
}

void DepthMapManager::_doRelease() {
    cancelDownload();
    if (_renderView && _renderView->getContentManager() && _imageReader) {
        _renderView->getContentManager()->removeTypeReader(_imageReader->getContentType());
    }
    _imageReader.reset();
}

}  // namespace orvex::app::api
