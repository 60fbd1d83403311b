/*
 * Serves engine resources to tests from the built bundle on disk, with named replacements held in
 * memory. `makeBundleAssets` gives each caller its own manager and accessor, so one test's
 * overrides do not reach another's.
 */
#include "support/graphics/BundleAssets.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "base/object/ObjectBase.h"
#include "content/asset/IAssetAccessor.h"
#include "support/Paths.h"

namespace orvex::test {

using base::container::ByteArray;

namespace {

class BundleAccessor final : public base::object::ObjectBase<content::asset::IAssetAccessor> {
public:
    explicit BundleAccessor(AssetFiles overrides) : _overrides(std::move(overrides)) {}

    // Ignored, since `getAssetChunk` builds its paths from `bundlePath()` itself.
    void setRootPath(const std::string&) override {}
    bool isCachable() const override { return true; }
    std::string getAssetPath(const std::string& name) override { return name; }
    // Returned by reference, so the empty chunk has to be a member that lives as long as the
    // accessor.
    const std::shared_ptr<ByteArray>& getNullChunk() const override { return _nullChunk; }

    std::shared_ptr<ByteArray> getAssetChunk(const std::string& name) const override {
        // An override wins without the disk being touched, so it may also name a resource that the
        // bundle lacks. A name found in neither place throws instead of yielding the null chunk.
        if (const auto found = _overrides.find(name); found != _overrides.end()) {
            return ByteArray::CopyOf(found->second);
        }
        std::ifstream file(bundlePath() + "/" + name, std::ios::binary);
        if (!file) {
            throw std::runtime_error("not in the bundle: " + name);
        }
        return ByteArray::CopyOf(std::string(std::istreambuf_iterator<char>(file), {}));
    }

private:
    AssetFiles _overrides;
    std::shared_ptr<ByteArray> _nullChunk = std::make_shared<ByteArray>(0);
};

}  // namespace

std::shared_ptr<content::asset::AssetManager> makeBundleAssets(AssetFiles overrides) {
    auto assets = std::make_shared<content::asset::AssetManager>();
    assets->setAssetAccessor(std::make_shared<BundleAccessor>(std::move(overrides)));
    assets->setRootPath(bundlePath());
    return assets;
}

}  // namespace orvex::test
