#include "bridge/AssetAccessorIOS.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <new>

#include "base/io/file/File.h"
#include "common/Log.h"
#include "content/asset/AssetName.h"

namespace orvex::app::ios {

using base::container::ByteArray;
using base::io::file::File;
using base::io::file::FileMode;

namespace {

/// Large resources, fonts above all, are mapped instead of read: only the pages that are used take
/// memory, and the system may drop them again since the file holds them.
constexpr off_t kMappedFrom = off_t{1} << 20;

/// Null where the file is small, or cannot be mapped.
AssetAccessorIOS::Chunk mapLargeFile(const std::string& path) {
    // A pipe would wait for a writer; what is no plain file is left to `File`, which refuses it.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    struct stat status {};
    void* data = MAP_FAILED;
    std::size_t size = 0;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_size >= kMappedFrom &&
        status.st_size <= std::numeric_limits<std::uint32_t>::max()) {
        size = static_cast<std::size_t>(status.st_size);
        // A private mapping: a reader that writes into its bytes changes only its own copy.
        data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, descriptor, 0);
    }
    ::close(descriptor);
    if (data == MAP_FAILED) {
        return nullptr;
    }
    return {new ByteArray(static_cast<std::uint8_t*>(data), static_cast<std::uint32_t>(size),
                          /*external=*/true),
            [data, size](ByteArray* bytes) {
                delete bytes;
                ::munmap(data, size);
            }};
}

}  // namespace

void AssetAccessorIOS::setRootPath(const std::string& path) {
    _rootPath = path;
    common::log2Info(common::kApiTag, "ASSET ROOT PATH: %s", path.c_str());
}

std::string AssetAccessorIOS::getAssetPath(const std::string& name) {
    return content::asset::staysInsideBundle(name) ? _rootPath + name : std::string();
}

AssetAccessorIOS::Chunk AssetAccessorIOS::getAssetChunk(const std::string& path) const {
    if (auto mapped = mapLargeFile(path)) {
        return mapped;
    }
    File file;
    try {
        file.open(path, FileMode::Binary, /*readOnly=*/true, /*truncate=*/false);
        auto chunk = std::make_shared<base::container::ByteArray>(file.getLength());
        file.read(chunk.get());
        return chunk;
    } catch (const std::bad_alloc&) {
        // Memory that ran out is no missing file; the file, if it opened, closes as it goes.
        throw;
    } catch (...) {
        // For a file that never opened, this throws in its turn.
        file.close();
        throw;
    }
}

}  // namespace orvex::app::ios
