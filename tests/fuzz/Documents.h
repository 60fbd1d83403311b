#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/container/ByteArray.h"
#include "content/asset/AssetManager.h"
#include "content/reader/ITypeReader.h"
#include "support/Paths.h"
#include "support/base/TempDirectory.h"
#include "support/engine/TestEngine.h"

namespace orvex::fuzz {

/// An engine with a bare map view, made once for the process at the first input.
struct EngineWithView {
    test::TestEngine engine;
    std::shared_ptr<view::IRenderView> view = engine.addBareView();
};

inline EngineWithView& bareView() {
    static auto* const made = new EngineWithView;
    return *made;
}

/// Reads a document on this thread, as the document readers do, and returns what they answer.
inline std::shared_ptr<base::object::IObject> readNow(content::reader::ITypeReader& reader,
                                                      std::string_view bytes) {
    std::shared_ptr<base::object::IObject> answer;
    reader.read(base::container::ByteArray::CopyOf(bytes), nullptr,
                [&](const auto& object) { answer = object; });
    return answer;
}

/// The built bundle, but for the resources that are set, whose bytes can change between inputs.
class BundleWithOverrides : public base::object::ObjectBase<content::asset::IAssetAccessor> {
public:
    void set(const std::string& name, std::string_view bytes) { _files[name] = bytes; }

    static std::shared_ptr<content::asset::AssetManager> makeAssets(
        const std::shared_ptr<BundleWithOverrides>& accessor) {
        auto assets = std::make_shared<content::asset::AssetManager>();
        reinstall(*assets, accessor);
        return assets;
    }

    /// The manager keeps the documents that it has read: this makes it forget them.
    static void reinstall(content::asset::AssetManager& assets,
                          const std::shared_ptr<BundleWithOverrides>& accessor) {
        assets.release();
        assets.setAssetAccessor(accessor);
        assets.setRootPath(test::bundlePath() + "/");
    }

    void setRootPath(const std::string& path) override { _root = path; }
    bool isCachable() const override { return false; }
    std::string getAssetPath(const std::string& name) override { return _root + name; }
    const std::shared_ptr<base::container::ByteArray>& getNullChunk() const override {
        return _nullChunk;
    }
    std::shared_ptr<base::container::ByteArray> getAssetChunk(
        const std::string& path) const override {
        if (const auto file = _files.find(path.substr(_root.size())); file != _files.end()) {
            return base::container::ByteArray::CopyOf(file->second);
        }
        return base::container::ByteArray::CopyOf(test::readFile(path));
    }

private:
    std::map<std::string, std::string> _files;
    std::string _root;
    std::shared_ptr<base::container::ByteArray> _nullChunk =
        std::make_shared<base::container::ByteArray>();
};

}  // namespace orvex::fuzz
