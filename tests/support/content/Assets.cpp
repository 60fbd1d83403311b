/*
 * Builds asset managers over an accessor that looks in a map first and then, if a root is set, on
 * disk, and makes one-colour PNG files to put in such a map. `makeBundleAssets` is
 * `makeMemoryAssets` with a root, so its overrides hide bundle files of the same name.
 */
#include "support/content/Assets.h"

#include "image/Color.h"
#include "image/ImageEncoder.h"
#include "support/Paths.h"
#include "support/base/TempDirectory.h"

namespace orvex::test {
namespace {

using base::container::ByteArray;
using content::asset::AssetManager;

/// Serves files from memory and, if it has a root, the rest from below that.
class TestAssetAccessor : public base::object::ObjectBase<content::asset::IAssetAccessor> {
public:
    explicit TestAssetAccessor(AssetFiles files) : _files(std::move(files)) {}

    void setRootPath(const std::string& path) override { _root = path; }
    bool isCachable() const override { return false; }
    std::string getAssetPath(const std::string& name) override { return _root + name; }
    const std::shared_ptr<ByteArray>& getNullChunk() const override { return _nullChunk; }

    std::shared_ptr<ByteArray> getAssetChunk(const std::string& path) const override {
        // Takes the root off again to get the map's key: with the root `/b/`, `/b/svc/x` becomes
        // `svc/x`. The path must thus begin with the root, as `getAssetPath` makes it.
        if (const auto file = _files.find(path.substr(_root.size())); file != _files.end()) {
            return ByteArray::CopyOf(file->second);
        }
        if (_root.empty()) {
            throw std::runtime_error("no such asset");
        }
        return ByteArray::CopyOf(readFile(path));
    }

private:
    AssetFiles _files;
    std::string _root;
    // A member, because `getNullChunk` returns a reference to the pointer.
    std::shared_ptr<ByteArray> _nullChunk = std::make_shared<ByteArray>();
};

}  // namespace

std::shared_ptr<AssetManager> makeMemoryAssets(AssetFiles files) {
    auto assets = std::make_shared<AssetManager>();
    assets->setAssetAccessor(std::make_shared<TestAssetAccessor>(std::move(files)));
    return assets;
}

std::shared_ptr<AssetManager> makeBundleAssets(AssetFiles overrides) {
    auto assets = makeMemoryAssets(std::move(overrides));
    // The slash is needed, as root and name are joined as they stand.
    assets->setRootPath(bundlePath() + "/");
    return assets;
}

std::string makePng(unsigned width, unsigned height, image::PixelFormat format,
                    std::uint32_t rgba) {
    image::ImageData bitmap(width, height, format);
    bitmap.fillColor(image::Color(rgba));
    return std::string(
        image::ImageEncoder().encode(bitmap, image::ImageFormat::PNG, false)->asText());
}

}  // namespace orvex::test
