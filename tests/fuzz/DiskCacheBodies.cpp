// The disk cache's folders of bodies, as a damaged disk, a killed process or another program may
// leave them beside a sound index: the sweep at the start parses every file name back into a key
// and keeps only what a row names, and each body is then read back against its row.
//
// An input is lines, each a file to lay down: its folder ("0" to "19", "longterm" or "temp"), "/",
// its name, then optionally a tab and its bytes. Before them the cache stores the bodies of
// `kStored`, whose files an input may replace. A line that begins with "pipe " lays down a pipe
// where the file would be, and one that begins with "link " a link to the file of that name in a
// folder outside the cache; "link " and a folder alone makes the folder a link to that outside
// folder. Nothing outside is ever served, changed or removed.

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Fuzz.h"
#include "content/cache/DiskCache.h"
#include "support/base/TempDirectory.h"

namespace {

using orvex::content::DiskCacheType;
using orvex::content::cache::DiskCache;
using orvex::content::cache::DiskCacheFiles;
using orvex::content::cache::DiskCacheItem;
namespace fs = std::filesystem;

constexpr struct {
    const char* key;
    DiskCacheType type;
    const char* body;
} kStored[] = {
    {"/font/a", DiskCacheType::LongTerm, "alpha"},
    {"/font/b_%", DiskCacheType::LongTerm, "beta"},
    {"/tiles/1", DiskCacheType::ShortTerm, "gamma"},
};

/// A name that the file system takes as the name of one file.
bool isFileName(std::string_view name) {
    constexpr std::size_t kLongestName = 255;
    return !name.empty() && name != "." && name != ".." && name.size() <= kLongestName &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool isFolder(std::string_view folder) {
    if (folder == "longterm" || folder == "temp") {
        return true;
    }
    for (int slot = 0; slot < DiskCacheFiles::kSlotCount; ++slot) {
        if (folder == std::to_string(slot)) {
            return true;
        }
    }
    return false;
}

/// What lies outside the cache: a file of each name that a link may lead to, which holds
/// `kOutside`, and nothing else.
constexpr std::string_view kOutside = "outside";

enum class Kind { File, Pipe, Link };

Kind takeKind(std::string_view& line) {
    for (const auto& [prefix, kind] : {std::pair{"pipe ", Kind::Pipe}, {"link ", Kind::Link}}) {
        if (line.starts_with(prefix)) {
            line.remove_prefix(std::string_view(prefix).size());
            return kind;
        }
    }
    return Kind::File;
}

/// Lays down the files of the input, and gives the keys that their names stand for.
std::set<std::string> layDown(std::string_view input, const fs::path& bodies,
                              const fs::path& outside) {
    std::set<std::string> keys;
    while (!input.empty()) {
        std::string_view line = input.substr(0, input.find('\n'));
        input.remove_prefix(std::min(input.size(), line.size() + 1));
        const Kind kind = takeKind(line);
        const std::string_view file = line.substr(0, line.find('\t'));
        const std::size_t slash = file.find('/');
        std::error_code ignored;
        if (kind == Kind::Link && slash == std::string_view::npos && isFolder(file)) {
            fs::remove_all(bodies / std::string(file), ignored);
            fs::create_directory_symlink(outside, bodies / std::string(file), ignored);
            continue;
        }
        if (slash == std::string_view::npos || !isFolder(file.substr(0, slash)) ||
            !isFileName(file.substr(slash + 1))) {
            continue;
        }
        // Through a folder that an earlier line made a link, a line would lay its file outside.
        if (fs::is_symlink(bodies / std::string(file.substr(0, slash)), ignored)) {
            continue;
        }
        const fs::path path = bodies / std::string(file);
        const std::string name(file.substr(slash + 1));
        if (kind != Kind::File) {
            fs::remove(path, ignored);
            if (kind == Kind::Pipe) {
                mkfifo(path.c_str(), 0600);
            } else {
                std::ofstream(outside / name, std::ios::binary) << kOutside;
                fs::create_symlink(outside / name, path, ignored);
            }
            if (const auto key = DiskCacheFiles::GetKey(name)) {
                keys.insert(*key);
            }
            continue;
        }
        const std::string_view body = line.substr(std::min(line.size(), file.size() + 1));
        // A pipe that an earlier line laid down at the name would hold the writing open.
        fs::remove(path, ignored);
        std::ofstream(path, std::ios::binary)
            .write(body.data(), static_cast<std::streamsize>(body.size()));
        if (const auto key = DiskCacheFiles::GetKey(file.substr(slash + 1))) {
            keys.insert(*key);
        }
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto* const directory = new orvex::test::TempDirectory;
    const fs::path root = directory->path();
    for (const auto& entry : fs::directory_iterator(root)) {
        fs::remove_all(entry.path());
    }
    const std::string cacheDirectory = root.string() + "/";
    {
        DiskCache cache(cacheDirectory, "", orvex::content::DiskCacheSpec::Low);
        for (const auto& stored : kStored) {
            cache.addCache(stored.key, {0, 1, 60, stored.type, "",
                                        orvex::base::container::ByteArray::CopyOf(stored.body)});
            cache.confirmCache(stored.key, true);
        }
        cache.flush();
    }

    const fs::path outside = root / "outside";
    fs::create_directories(outside);
    std::set<std::string> keys =
        layDown(orvex::fuzz::textOf(data, size), root / "vectormap/cache/diskCacheFiles", outside);
    const std::vector<fs::path> laidOutside(fs::directory_iterator(outside), {});
    for (const auto& stored : kStored) {
        keys.insert(stored.key);
    }
    DiskCache cache(cacheDirectory, "", orvex::content::DiskCacheSpec::Low);
    // The sweep does a folder in each task, and posts the next.
    for (int folder = 0; folder <= DiskCacheFiles::kBodyFolderCount; ++folder) {
        cache.waitForWorker();
    }
    for (const std::string& key : keys) {
        cache.getCache(key);
    }
    // A body that is served is the one that was stored, whatever lies in its place.
    for (const auto& stored : kStored) {
        const DiskCacheItem item = cache.getCache(stored.key);
        if (item.data && item.data->asText() != stored.body) {
            std::fprintf(stderr, "The body of %s is served changed\n", stored.key);
            std::abort();
        }
    }
    cache.addCache("/new", {0, 1, 60, DiskCacheType::ShortTerm, "",
                            orvex::base::container::ByteArray::CopyOf("new")});
    cache.confirmCache("/new", true);
    cache.flush();
    cache.clear();
    cache.release();
    std::vector<fs::path> leftOutside(fs::directory_iterator(outside), {});
    bool isOutsideKept = leftOutside.size() == laidOutside.size();
    for (const fs::path& path : laidOutside) {
        isOutsideKept = isOutsideKept && fs::is_regular_file(fs::symlink_status(path)) &&
                        orvex::test::readFile(path) == kOutside;
    }
    if (!isOutsideKept) {
        std::fprintf(stderr, "A file outside the cache was changed or removed\n");
        std::abort();
    }
    return 0;
}
