// The disk cache's index, as a damaged disk or another program may leave it: the cache opens on it,
// looks up, stores and commits, and sweeps the bodies that it names.

#include <filesystem>
#include <fstream>

#include "Fuzz.h"
#include "content/cache/DiskCache.h"
#include "support/base/TempDirectory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvex::content::cache;
    namespace fs = std::filesystem;
    static auto* const directory = new orvex::test::TempDirectory;
    const fs::path root = directory->path();
    for (const auto& entry : fs::directory_iterator(root)) {
        fs::remove_all(entry.path());
    }
    fs::create_directories(root / "vectormap/cache/db");
    std::ofstream(root / "vectormap/cache/db/cache.db", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    DiskCache cache(root.string() + "/", "", orvex::content::DiskCacheSpec::Low);
    for (const char* key : {"/tiles/1", "/style/day", "", "/../../x"}) {
        cache.getCache(key);
    }
    cache.addCache("/new", {1, 2, 3, orvex::content::DiskCacheType::ShortTerm, "",
                            orvex::base::container::ByteArray::CopyOf("body")});
    cache.confirmCache("/new", true);
    cache.updateAccessTime("/tiles/1", 5);
    cache.getCacheEntitiesCount(orvex::content::DiskCacheType::ShortTerm);
    cache.flush();
    cache.getCache("/new");
    cache.waitForWorker();
    cache.release();
    return 0;
}
