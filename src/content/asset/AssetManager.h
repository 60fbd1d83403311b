#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/container/ByteArray.h"
#include "base/object/ObjectBase.h"
#include "content/ServiceSettings.h"
#include "content/asset/IAssetAccessor.h"
#include "image/ImageData.h"

namespace orvex::content::asset {

/// Whether bitmaps of this format have a 16-bit variant.
bool GetPackablePixelFormat(image::PixelFormat format);

/// Whether bitmaps of this format may be added to an asset manager: packed ones may not.
bool GetInsertablePixelFormat(image::PixelFormat format);

/// The resources that do not come from the network: the files of the resource bundle ("svc/..."),
/// each read and decoded once, and what the host hands in (names that contain "api://").
/// It also carries the process's directories and the service settings.
///
/// A lookup never fails and never gives null: it answers with a placeholder that `isNullData`
/// recognises. A bundle name that is absolute or has a ".." component is refused, since names come
/// from downloaded documents. Any thread.
class AssetManager : public base::object::ObjectBase<base::object::IObject> {
public:
    using ByteArray = base::container::ByteArray;
    using ImageData = image::ImageData;
    using ResourceIds = std::map<std::int32_t, std::string>;

    /// Which variant of an image is wanted.
    struct ImageOption {
        /// 16 bits a pixel. Only RGB and RGBA images have this variant.
        bool packed = true;

        std::string toString() const;
    };

    static constexpr std::int32_t kDefaultFontId = 1;
    static constexpr std::int32_t kEmojiFontId = 2;
    static const ResourceIds RESOURCE_MAPPING_TABLE;
    static constexpr char API_RESOURCE_PREFIX[] = "api://";

    /// The process-wide manager, made on first use.
    static std::shared_ptr<AssetManager> GetInstance();
    static void ReleaseInstance();

    AssetManager();

    /// Forgets every resource and the accessor. Paths and settings stay.
    void release();

    void setAssetAccessor(std::shared_ptr<IAssetAccessor> accessor);

    /// A path that is not empty is stored with a final "/".
    void setRootPath(const std::string& path);
    void setDocumentDirectoryPath(const std::string& path);
    void setCacheDirectoryPath(const std::string& path);
    std::string getRootPath() const;
    std::string getDocumentDirectoryPath() const;
    std::string getCacheDirectoryPath() const;

    void setServiceSettings(ServiceSettings settings);
    ServiceSettings getServiceSettings() const;

    /// Records ids for the host. Lookups by id go by `RESOURCE_MAPPING_TABLE` alone.
    void addResourceIds(const ResourceIds& ids);

    /// Stores the image, replacing an earlier one. False for a null or a packed image.
    bool addImageDataResource(const std::string& name, const std::shared_ptr<ImageData>& image);

    /// The same, but an earlier image is replaced only with `force`. Both variants become
    /// available, whatever the option says.
    bool addImageDataResource(const std::string& name, const std::shared_ptr<ImageData>& image,
                              const ImageOption& option, bool force);

    /// False when the name is taken.
    bool addBinaryResource(const std::string& name, const std::shared_ptr<ByteArray>& bytes);

    std::shared_ptr<ImageData> getImageDataResource(const std::string& name, bool packed);
    std::shared_ptr<ImageData> getImageDataResourceWithOption(const std::string& name,
                                                              const ImageOption& option);
    std::shared_ptr<ImageData> getImageDataResourceWithOption(std::int32_t id,
                                                              const ImageOption& option);

    /// The bytes come rewound. With `cache`, later callers share them, and so their position.
    std::shared_ptr<ByteArray> getBinaryResource(const std::string& name, bool cache);
    std::shared_ptr<ByteArray> getBinaryResource(std::int32_t id, bool cache);

    std::shared_ptr<std::string> getStringResource(const std::string& name, bool cache);
    std::shared_ptr<std::string> getStringResource(std::int32_t id, bool cache);

    /// These say what is held already; they load nothing.
    bool hasImageDataResource(const std::string& name, const ImageOption& option) const;
    bool hasStringResource(const std::string& name) const;
    bool hasBinaryResource(const std::string& name) const;

    bool isNullData(const std::shared_ptr<ImageData>& image) const;
    bool isNullData(const std::shared_ptr<ByteArray>& bytes) const;
    bool isNullData(const std::shared_ptr<std::string>& text) const;

private:
    struct ImageVariants {
        std::shared_ptr<ImageData> decoded;
        /// Made when it is first asked for.
        std::shared_ptr<ImageData> packed = nullptr;
    };

    /// A bundle file; without bytes when it could not be read.
    struct Chunk {
        std::string path;
        std::shared_ptr<ByteArray> bytes = nullptr;
    };

    Chunk _readChunk(const std::string& name) const;
    std::shared_ptr<ByteArray> _loadBinary(const std::string& name) const;
    std::shared_ptr<ImageData> _loadImage(const std::string& name) const;
    const std::shared_ptr<ImageData>& _getNullImage(const ImageOption& option) const;

    const std::shared_ptr<ImageData> _nullImage;
    const std::shared_ptr<ImageData> _packedNullImage;
    const std::shared_ptr<ByteArray> _nullByteArray;
    const std::shared_ptr<std::string> _nullString;

    /// Guards all below, against the reader workers and the font manager's, which read assets
    /// while the frame thread adds them. It is held while files are read, so waiters sleep rather
    /// than spin.
    mutable std::recursive_mutex _mutex;
    std::unordered_map<std::string, ImageVariants> _images;
    std::unordered_map<std::string, std::shared_ptr<ByteArray>> _binaries;
    std::unordered_map<std::string, std::shared_ptr<std::string>> _strings;
    std::string _rootPath;
    std::string _documentDirectoryPath;
    std::string _cacheDirectoryPath;
    ServiceSettings _serviceSettings;
    ResourceIds _resourceIds;
    std::shared_ptr<IAssetAccessor> _accessor;
};

}  // namespace orvex::content::asset
