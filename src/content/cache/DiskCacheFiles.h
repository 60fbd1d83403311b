#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/compression/Zip.h"
#include "base/container/ByteArray.h"
#include "content/DiskCacheType.h"
#include "content/cache/DiskCacheItem.h"

namespace orvex::content::cache {

/// The folders of the disk cache and the bodies in them:
///
///     temp/        awaiting confirmation
///     0/ ... 19/   short-term, dealt out in turn to keep each folder small
///     longterm/    all others
///
/// A stored body's file name is made of its key and its checksum, so a new body of a key never
/// takes the place of the one that the index still names. A body only ever gets its name by a
/// rename, so no reader sees half of one, even after a crash.
/// Any thread; no operation throws.
class DiskCacheFiles {
public:
    using ByteArray = base::container::ByteArray;

    static constexpr int kSlotCount = 20;
    /// Of a body: no download is longer. A file that claims more is no body of the cache's.
    static constexpr std::uint64_t kMaxBodyBytes = base::compression::Zip::kInflationLimit;
    /// The folders of stored bodies: the slots by number, then the long-term one.
    static constexpr int kBodyFolderCount = kSlotCount + 1;

    /// Every operation takes this lock, which all disk caches share since they share the folders:
    /// it is against the workers of the other views' caches.
    /// It comes after the index lock.
    static std::recursive_mutex FileAccessLock;

    /// The slot for the next body.
    static int NextSlot();

    /// The `dir` of a body of this type in this slot.
    static std::string GetDir(int slot, DiskCacheType type);

    /// What tells these bytes apart from a cut or changed copy: a CRC-32C.
    static std::uint32_t Checksum(const ByteArray& data);

    /// The key whose stored body bears this file name; nothing for a name that no key gives.
    static std::optional<std::string> GetKey(std::string_view fileName);

    /// The folders are `folder` below `root`; both end with "/". `root` is the host's, and may be
    /// reached through links; below it all is the cache's own, and no link is followed.
    DiskCacheFiles(std::string root, std::string folder);

    const std::string& getDirectory() const { return _directory; }
    std::string getTempDirectory() const;
    std::string getTempFilePath(const std::string& key) const;
    /// Where the body that the item describes lies; empty for a `dir` that is none of ours.
    std::string getFilePath(const std::string& key, const DiskCacheItem& item) const;
    /// One of the `kBodyFolderCount` folders of stored bodies, with a final "/".
    std::string getFolderPath(int folder) const;

    /// Makes the folders that are missing; false if one cannot be made.
    bool createFolders() const;
    void removeAllTemp() const;
    /// Removes every body, and leaves the empty folders.
    void removeAll() const;
    /// Removes every stored body, and leaves those awaiting confirmation.
    void removeStored() const;

    /// The bytes that are free on the volume, if it says.
    std::optional<std::uint64_t> getFreeSpace() const;

    bool writeTemp(const std::string& key, const ByteArray& data) const;
    /// Whether the key's temporary file holds the item's body: exactly its data, or for an item
    /// without data, bytes of its size and checksum.
    bool isTemp(const std::string& key, const DiskCacheItem& item) const;
    /// Whether the file holds the item's body, as `isTemp` tells it.
    bool holds(const std::string& path, const DiskCacheItem& item) const;
    /// The key's temporary body, if it is the one of the item's size and checksum.
    std::shared_ptr<ByteArray> readTemp(const std::string& key, const DiskCacheItem& item) const;
    void removeTemp(const std::string& key) const;

    /// Moves the key's temporary file to the place of the body that the item describes.
    bool store(const std::string& key, const DiskCacheItem& item) const;

    /// Null when the body is missing or unreadable, or is not the one that the item describes.
    std::shared_ptr<ByteArray> read(const std::string& key, const DiskCacheItem& item) const;
    /// Whether a file of the item's size lies where its body belongs. Its bytes are not read, so
    /// `read` may still find it changed.
    bool has(const std::string& key, const DiskCacheItem& item) const;
    void remove(const std::string& key, const DiskCacheItem& item) const;
    void removeFile(const std::string& path) const;

    /// The names of the files in one of the folders of stored bodies.
    std::vector<std::string> listFolder(int folder) const;

private:
    std::string _root;
    std::string _folder;
    std::string _directory;
};

}  // namespace orvex::content::cache
