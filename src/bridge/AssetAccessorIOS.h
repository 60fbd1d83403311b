#pragma once

#include <memory>
#include <string>

#include "base/object/ObjectBase.h"
#include "content/asset/IAssetAccessor.h"

namespace orvex::app::ios {

/// Reads a resource bundle that lies in the file system as plain files. Any thread, once the root
/// has been set.
class AssetAccessorIOS final : public base::object::ObjectBase<content::asset::IAssetAccessor> {
public:
    using Chunk = std::shared_ptr<base::container::ByteArray>;

    /// Names are appended to it as they are, so it should end in "/".
    void setRootPath(const std::string& path) override;

    bool isCachable() const override { return false; }

    /// A name that would leave the root gets the empty path, at which there is no file.
    std::string getAssetPath(const std::string& name) override;

    Chunk getAssetChunk(const std::string& path) const override;
    const Chunk& getNullChunk() const override { return _nullChunk; }

private:
    std::string _rootPath;
    const Chunk _nullChunk = std::make_shared<base::container::ByteArray>();
};

}  // namespace orvex::app::ios
