#include "content/cache/DiskCacheFiles.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>

#include "base/io/file/File.h"
#include "common/Log.h"
#include "content/cache/LogTags.h"

namespace orvex::content::cache {
namespace {

using base::container::ByteArray;
using base::io::file::File;
using base::io::file::FileMode;

constexpr const char* kTempFolder = "temp/";
constexpr const char* kLongTermFolder = "longterm/";

int slot = 0;  // Guarded by `FileAccessLock`.

std::string toFileName(std::string key) {
    std::ranges::replace(key, '/', '_');
    return key;
}

/// A `dir` comes out of the index, and a damaged index must lead to nothing but bodies.
bool isOwnDir(DiskCacheType type, const std::string& dir) {
    if (type != DiskCacheType::ShortTerm) {
        return dir.empty();
    }
    return !dir.empty() && dir.find_first_not_of("0123456789") == std::string::npos;
}

/// A name that no other thread or process is writing to.
std::string makeScratchName() {
    static std::atomic<std::uint64_t> count = 0;
    return "writing-" + std::to_string(getpid()) + "-" + std::to_string(count++);
}

bool moveFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

std::shared_ptr<ByteArray> readFile(const std::string& path) {
    if (!File::IsExist(path)) {
        return nullptr;
    }
    try {
        File file;
        file.open(path, FileMode::Binary, /*readOnly=*/true, /*truncate=*/false);
        auto bytes = std::make_shared<ByteArray>(file.getLength());
        file.read(bytes.get());
        return bytes->getLength() > 0 ? bytes : nullptr;
    } catch (const std::exception&) {
        common::log2Debug(kCacheTag, "Cached data file reading failed");
        return nullptr;
    }
}

bool writeFile(const std::string& path, const ByteArray& data) {
    try {
        File file;
        file.open(path, FileMode::Binary, /*readOnly=*/false, /*truncate=*/true);
        file.write(data);
        file.close();
        return file.isOK();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

std::recursive_mutex DiskCacheFiles::FileAccessLock;

int DiskCacheFiles::NextSlot() {
    const std::lock_guard lock(FileAccessLock);
    slot = (slot + 1) % kSlotCount;
    return slot;
}

std::string DiskCacheFiles::GetDir(int slot, DiskCacheType type) {
    return type == DiskCacheType::ShortTerm ? std::to_string(slot) : std::string();
}

DiskCacheFiles::DiskCacheFiles(std::string directory) : _directory(std::move(directory)) {}

std::string DiskCacheFiles::getTempDirectory() const {
    return _directory + kTempFolder;
}

std::string DiskCacheFiles::getTempFilePath(const std::string& key) const {
    return getTempDirectory() + toFileName(key);
}

std::string DiskCacheFiles::getFilePath(const std::string& key, DiskCacheType type,
                                        const std::string& dir) const {
    std::string path = _directory;
    if (type != DiskCacheType::ShortTerm) {
        path += kLongTermFolder;
    }
    if (!dir.empty()) {
        path += dir + "/";
    }
    return path + toFileName(key);
}

bool DiskCacheFiles::createFolders() const {
    const std::lock_guard lock(FileAccessLock);
    bool created = File::CreateDirectory(_directory + kLongTermFolder, true) &&
                   File::CreateDirectory(getTempDirectory(), true);
    for (int index = 0; created && index < kSlotCount; ++index) {
        created = File::CreateDirectory(_directory + std::to_string(index), true);
    }
    return created;
}

void DiskCacheFiles::removeAllTemp() const {
    const std::lock_guard lock(FileAccessLock);
    File::ClearDirectory(getTempDirectory());
}

void DiskCacheFiles::removeAll() const {
    const std::lock_guard lock(FileAccessLock);
    File::ClearDirectory(_directory);
    createFolders();
}

std::optional<std::uint64_t> DiskCacheFiles::getFreeSpace() const {
    std::error_code error;
    const auto space = std::filesystem::space(_directory, error);
    return error ? std::nullopt : std::optional<std::uint64_t>(space.available);
}

bool DiskCacheFiles::writeTemp(const std::string& key, const ByteArray& data) const {
    // The slow part, the writing, happens outside the lock.
    const std::string scratch = getTempDirectory() + makeScratchName();
    const bool isWritten = writeFile(scratch, data);

    const std::lock_guard lock(FileAccessLock);
    if (isWritten && moveFile(scratch, getTempFilePath(key))) {
        return true;
    }
    File::DeleteFile(scratch);
    return false;
}

bool DiskCacheFiles::isTemp(const std::string& key, const ByteArray& data) const {
    const std::lock_guard lock(FileAccessLock);
    const auto stored = readFile(getTempFilePath(key));
    return stored && stored->asText() == data.asText();
}

void DiskCacheFiles::removeTemp(const std::string& key) const {
    const std::lock_guard lock(FileAccessLock);
    File::DeleteFile(getTempFilePath(key));
}

bool DiskCacheFiles::store(const std::string& key, DiskCacheType type,
                           const std::string& dir) const {
    const std::lock_guard lock(FileAccessLock);
    if (type == DiskCacheType::ShortTerm) {
        for (int index = 0; index < kSlotCount; ++index) {
            remove(key, type, GetDir(index, type));
        }
    } else {
        remove(key, type, dir);
    }
    return moveFile(getTempFilePath(key), getFilePath(key, type, dir));
}

std::shared_ptr<ByteArray> DiskCacheFiles::read(const std::string& key, DiskCacheType type,
                                                const std::string& dir) const {
    const std::lock_guard lock(FileAccessLock);
    return isOwnDir(type, dir) ? readFile(getFilePath(key, type, dir)) : nullptr;
}

void DiskCacheFiles::remove(const std::string& key, DiskCacheType type,
                            const std::string& dir) const {
    const std::lock_guard lock(FileAccessLock);
    if (isOwnDir(type, dir)) {
        File::DeleteFile(getFilePath(key, type, dir));
    }
}

}  // namespace orvex::content::cache
