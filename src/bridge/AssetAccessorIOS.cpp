#include "bridge/AssetAccessorIOS.h"

#include "base/io/file/File.h"
#include "common/Log.h"
#include "content/asset/AssetName.h"

namespace orvex::app::ios {

using base::io::file::File;
using base::io::file::FileMode;

void AssetAccessorIOS::setRootPath(const std::string& path) {
    _rootPath = path;
    common::log2Info(common::kApiTag, "ASSET ROOT PATH: %s", path.c_str());
}

std::string AssetAccessorIOS::getAssetPath(const std::string& name) {
    return content::asset::staysInsideBundle(name) ? _rootPath + name : std::string();
}

AssetAccessorIOS::Chunk AssetAccessorIOS::getAssetChunk(const std::string& path) const {
    File file;
    try {
        file.open(path, FileMode::Binary, /*readOnly=*/true, /*truncate=*/false);
        auto chunk = std::make_shared<base::container::ByteArray>(file.getLength());
        file.read(chunk.get());
        return chunk;
    } catch (...) {
        // For a file that never opened, this throws in its turn.
        file.close();
        throw;
    }
}

}  // namespace orvex::app::ios
