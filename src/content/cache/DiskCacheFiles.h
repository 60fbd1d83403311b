#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/container/ByteArray.h"
#include "content/DiskCacheType.h"

namespace orvex::content::cache {

/// The folders of the disk cache and the bodies in them:
///
///     temp/        awaiting confirmation
///     0/ ... 19/   short-term, dealt out in turn to keep each folder small
///     longterm/    all others
///
/// A body only ever gets its name by a rename, so no reader sees half of one, even after a crash.
/// Any thread; no operation throws.
class DiskCacheFiles {
public:
    using ByteArray = base::container::ByteArray;

    static constexpr int kSlotCount = 20;

    /// Every operation takes this lock, which all disk caches share since they share the folders:
    /// it is against the workers of the other views' caches.
    /// It comes after the index lock.
    static std::recursive_mutex FileAccessLock;

    /// The slot for the next body.
    static int NextSlot();

    /// The `dir` of a body of this type in this slot.
    static std::string GetDir(int slot, DiskCacheType type);

    /// `directory` ends with "/".
    explicit DiskCacheFiles(std::string directory);

    const std::string& getDirectory() const { return _directory; }
    std::string getTempDirectory() const;
    std::string getTempFilePath(const std::string& key) const;
    std::string getFilePath(const std::string& key, DiskCacheType type,
                            const std::string& dir) const;

    /// Makes the folders that are missing; false if one cannot be made.
    bool createFolders() const;
    void removeAllTemp() const;
    /// Removes every body, and leaves the empty folders.
    void removeAll() const;

    /// The bytes that are free on the volume, if it says.
    std::optional<std::uint64_t> getFreeSpace() const;

    bool writeTemp(const std::string& key, const ByteArray& data) const;
    /// Whether the key's temporary file holds exactly `data`.
    bool isTemp(const std::string& key, const ByteArray& data) const;
    void removeTemp(const std::string& key) const;

    /// Moves the key's temporary file into place, and removes every older body of the key.
    bool store(const std::string& key, DiskCacheType type, const std::string& dir) const;

    /// Null when the body is missing, empty or unreadable.
    std::shared_ptr<ByteArray> read(const std::string& key, DiskCacheType type,
                                    const std::string& dir) const;
    void remove(const std::string& key, DiskCacheType type, const std::string& dir) const;

private:
    std::string _directory;
};

}  // namespace orvex::content::cache
