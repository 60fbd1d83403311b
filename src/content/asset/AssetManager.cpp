/*
 * Keeps images, binaries and strings by name, and reads those it lacks through a replaceable
 * accessor. A getter looks in its own map first, then goes by way of `_loadBinary` or `_loadImage`
 * to `_readChunk`, and may store what comes back. Where nothing is found it answers a shared null
 * object instead of a null pointer, and `isNullData` knows that object by identity. One `_mutex`
 * guards maps, paths, settings and accessor, and it stays held while a file is read and decoded,
 * so a slow read holds up the other callers. Until an accessor is set, reads find nothing.
 */
#include "content/asset/AssetManager.h"

#include <new>

#include "base/io/Uri.h"
#include "common/Log.h"
#include "content/Bitmaps.h"
#include "content/asset/AssetName.h"

namespace orvex::content::asset {
namespace {

using common::kCoreTag;
using common::log2Error;
using image::ImageData;
using image::PixelFormat;

// Guards `instance` itself. `ReleaseInstance` takes the manager's `_mutex` while holding this one,
// so code that holds `_mutex` must not call `GetInstance`, or two threads could wait for each
// other.
std::mutex instanceMutex;
std::shared_ptr<AssetManager> instance;

// The prefix counts wherever it stands in the name. External names are never looked for in the
// bundle: they are found only if somebody has added them.
bool isExternal(const std::string& name) {
    return name.find(AssetManager::API_RESOURCE_PREFIX) != std::string::npos;
}

std::string withEndSlash(std::string path) {
    base::io::Uri::CheckEndSlash(path);
    return path;
}

// Null for an id that the table lacks. The pointer leads into a constant table, so it stays valid
// and needs no lock.
const std::string* findMappedName(std::int32_t id) {
    const auto found = AssetManager::RESOURCE_MAPPING_TABLE.find(id);
    return found == AssetManager::RESOURCE_MAPPING_TABLE.end() ? nullptr : &found->second;
}

// Runs before the lock is taken, as it looks at nothing but the image. It is also what keeps null
// images out of `_images`, whose decoded form is used unchecked elsewhere.
bool checkInsertable(const std::shared_ptr<ImageData>& image) {
    if (!image) {
        log2Error(kCoreTag, "asset manager error: invalid image data");
        return false;
    }
    if (!GetInsertablePixelFormat(image->getPixelFormat())) {
        log2Error(kCoreTag, "asset manager error: unsupported pixel format %d",
                  static_cast<int>(image->getPixelFormat()));
        return false;
    }
    return true;
}

}  // namespace

// Says which formats count as having a packed form; `hasImageDataResource` answers by it.
bool GetPackablePixelFormat(PixelFormat format) {
    return format == PixelFormat::RGB || format == PixelFormat::RGBA;
}

bool GetInsertablePixelFormat(PixelFormat format) {
    return format != PixelFormat::RGB565 && format != PixelFormat::RGBA4444;
}

const AssetManager::ResourceIds AssetManager::RESOURCE_MAPPING_TABLE = {
    {kDefaultFontId, "svc/fonts/Noto Sans KR Medium.otf"},
    {kEmojiFontId, "svc/fonts/TwemojiMozilla.ttf"},
};

std::string AssetManager::ImageOption::toString() const {
    return packed ? "_1" : "_0";
}

// The built-in ids are added under the instance lock, so no caller can get a manager that still
// lacks them.
std::shared_ptr<AssetManager> AssetManager::GetInstance() {
    const std::lock_guard lock(instanceMutex);
    if (!instance) {
        instance = std::make_shared<AssetManager>();
        instance->addResourceIds(RESOURCE_MAPPING_TABLE);
    }
    return instance;
}

// Somebody may still hold the manager, so it is emptied before the reference is dropped: such a
// holder keeps a live object without resources or accessor. The next `GetInstance` makes a new
// one, whose paths, settings and accessor have to be set again.
void AssetManager::ReleaseInstance() {
    const std::lock_guard lock(instanceMutex);
    if (instance) {
        instance->release();
        instance.reset();
    }
    common::log2Info(kCoreTag, "AssetManager destroyed.");
}

// The null objects are made once and kept for the manager's whole life, since `isNullData`
// compares pointers. `release` leaves them alone, so results handed out earlier are still
// recognised.
AssetManager::AssetManager()
    : _nullImage(makePlaceholderBitmap(PixelFormat::RGBA)),
      _packedNullImage(makePlaceholderBitmap(PixelFormat::RGBA)),
      _nullByteArray(std::make_shared<ByteArray>()),
      _nullString(std::make_shared<std::string>()) {}

// Paths and service settings survive; resources, ids and the accessor go.
void AssetManager::release() {
    const std::lock_guard lock(_mutex);
    _images.clear();
    _binaries.clear();
    _strings.clear();
    _resourceIds.clear();
    _accessor.reset();
}

// The new accessor is told the root path known so far, and `setRootPath` tells a present accessor,
// so the two may be called in either order. Null detaches the accessor, after which only stored
// resources are found.
void AssetManager::setAssetAccessor(std::shared_ptr<IAssetAccessor> accessor) {
    const std::lock_guard lock(_mutex);
    _accessor = std::move(accessor);
    if (_accessor) {
        _accessor->setRootPath(_rootPath);
    }
}

void AssetManager::setRootPath(const std::string& path) {
    const std::lock_guard lock(_mutex);
    _rootPath = withEndSlash(path);
    if (_accessor) {
        _accessor->setRootPath(path);
    }
}

void AssetManager::setDocumentDirectoryPath(const std::string& path) {
    const std::lock_guard lock(_mutex);
    _documentDirectoryPath = withEndSlash(path);
}

void AssetManager::setCacheDirectoryPath(const std::string& path) {
    const std::lock_guard lock(_mutex);
    _cacheDirectoryPath = withEndSlash(path);
}

std::string AssetManager::getRootPath() const {
    const std::lock_guard lock(_mutex);
    return _rootPath;
}

std::string AssetManager::getDocumentDirectoryPath() const {
    const std::lock_guard lock(_mutex);
    return _documentDirectoryPath;
}

std::string AssetManager::getCacheDirectoryPath() const {
    const std::lock_guard lock(_mutex);
    return _cacheDirectoryPath;
}

void AssetManager::setServiceSettings(ServiceSettings settings) {
    const std::lock_guard lock(_mutex);
    _serviceSettings = std::move(settings);
}

ServiceSettings AssetManager::getServiceSettings() const {
    const std::lock_guard lock(_mutex);
    return _serviceSettings;
}

// `insert` keeps what is there: an id that is already known keeps its first name.
void AssetManager::addResourceIds(const ResourceIds& ids) {
    const std::lock_guard lock(_mutex);
    _resourceIds.insert(ids.begin(), ids.end());
}

bool AssetManager::addImageDataResource(const std::string& name,
                                        const std::shared_ptr<ImageData>& image) {
    return addImageDataResource(name, image, ImageOption{}, true);
}

// With `force` the image replaces one of the same name; without it a name that is taken gives
// false and the stored image stays. The option has no influence, as the packed form is derived
// from the decoded one on demand.
bool AssetManager::addImageDataResource(const std::string& name,
                                        const std::shared_ptr<ImageData>& image, const ImageOption&,
                                        bool force) {
    if (!checkInsertable(image)) {
        return false;
    }

    const std::lock_guard lock(_mutex);
    if (force || !_images.contains(name)) {
        // Assigning fresh variants also discards the packed form of the replaced image, which
        // would otherwise be served for the new one.
        _images.insert_or_assign(name, ImageVariants{image});
        return true;
    }

    log2Error(kCoreTag, "asset manager error: image %s is already exists. caching failed.",
              name.c_str());
    // `hasImageDataResource` locks `_mutex` again on this thread, so the mutex has to be one that
    // allows this.
    if (GetPackablePixelFormat(image->getPixelFormat()) &&
        hasImageDataResource(name, {.packed = true})) {
        log2Error(kCoreTag,
                  "asset manager error: packed image %s is already exists. caching failed.",
                  name.c_str());
    }
    return false;
}

bool AssetManager::addBinaryResource(const std::string& name,
                                     const std::shared_ptr<ByteArray>& bytes) {
    const std::lock_guard lock(_mutex);
    // Unlike an image, a binary is never replaced: null bytes or a taken name give false and
    // change nothing.
    return bytes && _binaries.try_emplace(name, bytes).second;
}

std::shared_ptr<ImageData> AssetManager::getImageDataResource(const std::string& name,
                                                              bool packed) {
    return getImageDataResourceWithOption(name, ImageOption{packed});
}

std::shared_ptr<ImageData> AssetManager::getImageDataResourceWithOption(const std::string& name,
                                                                        const ImageOption& option) {
    const std::lock_guard lock(_mutex);
    auto stored = _images.find(name);
    if (stored == _images.end()) {
        auto loaded = isExternal(name) ? nullptr : _loadImage(name);
        if (!loaded) {
            return _getNullImage(option);
        }
        // Only a successful decode is stored. A failed one leaves no entry, so the next request
        // tries the file again.
        stored = _images.emplace(name, ImageVariants{std::move(loaded)}).first;
    }

    ImageVariants& variants = stored->second;
    if (!option.packed) {
        return variants.decoded;
    }
    // Packing waits for the first request that wants it, and the result is kept beside the decoded
    // image. Where packing gives nothing, the placeholder is answered, nothing is recorded, and
    // the next such request packs again.
    if (!variants.packed) {
        variants.packed = packBitmap(*variants.decoded);
    }
    return variants.packed ? variants.packed : _packedNullImage;
}

std::shared_ptr<ImageData> AssetManager::getImageDataResourceWithOption(std::int32_t id,
                                                                        const ImageOption& option) {
    const std::string* name = findMappedName(id);
    return name ? getImageDataResourceWithOption(*name, option) : _getNullImage(option);
}

// `cache` decides only whether a newly read file is stored; a stored one is answered either way.
std::shared_ptr<AssetManager::ByteArray> AssetManager::getBinaryResource(const std::string& name,
                                                                         bool cache) {
    const std::lock_guard lock(_mutex);
    if (const auto stored = _binaries.find(name); stored != _binaries.end()) {
        // All callers share the one stored array, so the position that an earlier reader left is
        // rewound.
        stored->second->setPosition(0);
        return stored->second;
    }

    const auto bytes = _loadBinary(name);
    if (bytes && cache) {
        _binaries.emplace(name, bytes);
    }
    return bytes ? bytes : _nullByteArray;
}

std::shared_ptr<AssetManager::ByteArray> AssetManager::getBinaryResource(std::int32_t id,
                                                                         bool cache) {
    const std::string* name = findMappedName(id);
    return name ? getBinaryResource(*name, cache) : _nullByteArray;
}

std::shared_ptr<std::string> AssetManager::getStringResource(const std::string& name, bool cache) {
    const std::lock_guard lock(_mutex);
    if (const auto stored = _strings.find(name); stored != _strings.end()) {
        return stored->second;
    }

    const auto bytes = _loadBinary(name);
    if (!bytes) {
        return _nullString;
    }
    // The text is a copy, so the bytes it came from can go; they do not enter `_binaries`.
    auto text = std::make_shared<std::string>(bytes->asText());
    if (cache) {
        _strings.emplace(name, text);
    }
    return text;
}

std::shared_ptr<std::string> AssetManager::getStringResource(std::int32_t id, bool cache) {
    const std::string* name = findMappedName(id);
    return name ? getStringResource(*name, cache) : _nullString;
}

// Asks only about stored images and loads nothing. With `packed` it says whether the stored format
// can be packed, not whether a packed form has been made: a stored RGB image gives true before
// anyone has asked for its packed form.
bool AssetManager::hasImageDataResource(const std::string& name, const ImageOption& option) const {
    const std::lock_guard lock(_mutex);
    const auto stored = _images.find(name);
    return stored != _images.end() &&
           (!option.packed || GetPackablePixelFormat(stored->second.decoded->getPixelFormat()));
}

bool AssetManager::hasStringResource(const std::string& name) const {
    const std::lock_guard lock(_mutex);
    return _strings.contains(name);
}

bool AssetManager::hasBinaryResource(const std::string& name) const {
    const std::lock_guard lock(_mutex);
    return _binaries.contains(name);
}

bool AssetManager::isNullData(const std::shared_ptr<ImageData>& image) const {
    return image == _nullImage || image == _packedNullImage;
}

// Compares identity, not content: an empty file that was really read is not null data.
bool AssetManager::isNullData(const std::shared_ptr<ByteArray>& bytes) const {
    return bytes == _nullByteArray;
}

bool AssetManager::isNullData(const std::shared_ptr<std::string>& text) const {
    return text == _nullString;
}

// A missing accessor, a name that leads out of the bundle, a null result, the accessor's null
// chunk and an exception other than `std::bad_alloc` all end alike, as a chunk without bytes. The
// path starts as the name, so that the caller has something to log even when the accessor was not
// asked.
AssetManager::Chunk AssetManager::_readChunk(const std::string& name) const {
    Chunk chunk{name};
    if (!_accessor || !staysInsideBundle(name)) {
        return chunk;
    }
    try {
        chunk.path = _accessor->getAssetPath(name);
        const auto nullChunk = _accessor->getNullChunk();
        if (auto bytes = _accessor->getAssetChunk(chunk.path); bytes && bytes != nullChunk) {
            bytes->setPosition(0);
            chunk.bytes = std::move(bytes);
        }
    } catch (const std::bad_alloc&) {
        // Memory that ran out is no missing file: the caller's work fails, and can be done again.
        throw;
    } catch (const std::exception&) {
        // A missing file shows as an exception. The caller logs it in its own words.
    }
    return chunk;
}

std::shared_ptr<AssetManager::ByteArray> AssetManager::_loadBinary(const std::string& name) const {
    // An external name is no error here, so it gives null without a log line.
    if (isExternal(name)) {
        return nullptr;
    }
    const Chunk chunk = _readChunk(name);
    if (!chunk.bytes) {
        log2Error(kCoreTag, "invalid asset chunk: %s", chunk.path.c_str());
    }
    return chunk.bytes;
}

std::shared_ptr<ImageData> AssetManager::_loadImage(const std::string& name) const {
    const Chunk chunk = _readChunk(name);
    if (!chunk.bytes) {
        log2Error(kCoreTag, "invalid asset path: %s", chunk.path.c_str());
        return nullptr;
    }
    // The header is read first because the decoder needs it. Its result may be null, which
    // `getImageDataResourceWithOption` treats like a missing file.
    const auto header = readImageHeader(*chunk.bytes);
    if (!header) {
        log2Error(kCoreTag, "invalid asset image header : %s", chunk.path.c_str());
        return nullptr;
    }
    return decodeBitmap(*chunk.bytes, *header);
}

const std::shared_ptr<ImageData>& AssetManager::_getNullImage(const ImageOption& option) const {
    return option.packed ? _packedNullImage : _nullImage;
}

}  // namespace orvex::content::asset
