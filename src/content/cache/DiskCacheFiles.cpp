#include "content/cache/DiskCacheFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

#include "base/io/file/File.h"
#include "common/Log.h"
#include "content/cache/LogTags.h"

namespace orvex::content::cache {
namespace {

using base::container::ByteArray;
using base::io::file::File;

constexpr const char* kTempFolder = "temp/";
constexpr const char* kLongTermFolder = "longterm/";

/// A stored body's name ends with "." and the checksum in this many hexadecimal digits.
constexpr std::size_t kChecksumDigits = 8;
constexpr std::size_t kChecksumSuffixLength = kChecksumDigits + 1;
constexpr char kHexDigits[] = "0123456789abcdef";

int slot = 0;  // Guarded by `FileAccessLock`.

/// The checksum of a body: CRC-32C over three interleaved runs of 8-byte words, which a processor
/// with CRC instructions computes side by side, at about three times the speed of one run; bytes
/// past the last whole triple continue the first run. Below 24 bytes it is plain CRC-32C.
struct Crc32cRuns {
    static constexpr std::uint32_t kPolynomial = 0x82f63b78;  // Reflected.
    static constexpr std::size_t kStride = 24;

    static std::uint32_t Compute(const std::uint8_t* bytes, std::size_t size) {
#if defined(__x86_64__)
        static const bool hasInstruction = __builtin_cpu_supports("sse4.2");
        return hasInstruction ? _computeWithInstruction(bytes, size) : _compute(bytes, size);
#else
        return _compute(bytes, size);
#endif
    }

private:
    static std::uint32_t _combine(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        // Rotated, so that equal runs do not cancel out. Untouched runs, all ones, cancel out.
        return ~(a ^ std::rotl(b, 11) ^ std::rotl(c, 22));
    }

    static std::uint64_t _word(const std::uint8_t* bytes) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes, sizeof(word));
        return word;
    }

    static const std::array<std::uint32_t, 256>& _table() {
        static const auto table = [] {
            std::array<std::uint32_t, 256> entries{};
            for (std::uint32_t i = 0; i < entries.size(); ++i) {
                std::uint32_t value = i;
                for (int bit = 0; bit < 8; ++bit) {
                    value = (value >> 1) ^ (value & 1 ? kPolynomial : 0);
                }
                entries[i] = value;
            }
            return entries;
        }();
        return table;
    }

    static std::uint32_t _byte(std::uint32_t crc, std::uint8_t byte) {
        return (crc >> 8) ^ _table()[(crc ^ byte) & 0xff];
    }

    static std::uint32_t _eight(std::uint32_t crc, const std::uint8_t* bytes) {
        for (int i = 0; i < 8; ++i) {
            crc = _byte(crc, bytes[i]);
        }
        return crc;
    }

    static std::uint32_t _compute(const std::uint8_t* bytes, std::size_t size) {
        std::uint32_t runs[3] = {~0u, ~0u, ~0u};
        const std::size_t whole = size / kStride * kStride;
        for (std::size_t i = 0; i < whole; i += kStride) {
            for (int run = 0; run < 3; ++run) {
                runs[run] = _eight(runs[run], bytes + i + 8 * run);
            }
        }
        for (std::size_t i = whole; i < size; ++i) {
            runs[0] = _byte(runs[0], bytes[i]);
        }
        return _combine(runs[0], runs[1], runs[2]);
    }

#if defined(__x86_64__)
    [[gnu::target("sse4.2")]] static std::uint32_t _computeWithInstruction(
        const std::uint8_t* bytes, std::size_t size) {
        std::uint64_t a = ~0u;
        std::uint64_t b = ~0u;
        std::uint64_t c = ~0u;
        const std::size_t whole = size / kStride * kStride;
        for (std::size_t i = 0; i < whole; i += kStride) {
            a = _mm_crc32_u64(a, _word(bytes + i));
            b = _mm_crc32_u64(b, _word(bytes + i + 8));
            c = _mm_crc32_u64(c, _word(bytes + i + 16));
        }
        auto first = static_cast<std::uint32_t>(a);
        for (std::size_t i = whole; i < size; ++i) {
            first = _mm_crc32_u8(first, bytes[i]);
        }
        return _combine(first, static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(c));
    }
#endif
};

/// "/" becomes "_". So that no two keys share a name, "_" and "%" are escaped first.
std::string toFileName(std::string_view key) {
    std::string name;
    name.reserve(key.size());
    for (const char c : key) {
        switch (c) {
            case '/':
                name += '_';
                break;
            case '_':
                name += "%5F";
                break;
            case '%':
                name += "%25";
                break;
            default:
                name += c;
        }
    }
    return name;
}

std::optional<std::string> fromFileName(std::string_view name) {
    std::string key;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '_') {
            key += '/';
        } else if (name[i] != '%') {
            key += name[i];
        } else if (name.substr(i, 3) == "%5F") {
            key += '_';
            i += 2;
        } else if (name.substr(i, 3) == "%25") {
            key += '%';
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return key;
}

std::string toBodyName(std::string_view key, std::uint32_t checksum) {
    std::string name = toFileName(key) + '.';
    for (int shift = 28; shift >= 0; shift -= 4) {
        name += kHexDigits[(checksum >> shift) & 0xf];
    }
    return name;
}

/// A `dir` comes out of the index, and a damaged index must lead to nothing but bodies.
bool isOwnDir(DiskCacheType type, const std::string& dir) {
    if (type != DiskCacheType::ShortTerm) {
        return dir.empty();
    }
    for (int slot = 0; slot < DiskCacheFiles::kSlotCount; ++slot) {
        if (dir == std::to_string(slot)) {
            return true;
        }
    }
    return false;
}

/// A folder of the cache, opened without following a link in its place, which would lead outside
/// the cache. Closed with the object.
class Folder {
public:
    explicit Folder(const std::string& path)
        : _descriptor(::open(withoutFinalSlash(path).c_str(),
                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) {}
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() {
        if (_descriptor >= 0) {
            ::close(_descriptor);
        }
    }

    /// -1 when the folder did not open.
    int get() const { return _descriptor; }

private:
    static std::string withoutFinalSlash(const std::string& path) {
        return path.substr(0, path.find_last_not_of('/') + 1);
    }

    int _descriptor;
};

/// A file of the cache: its folder, and its name there.
struct Place {
    explicit Place(const std::string& path)
        : folder(path.substr(0, path.rfind('/') + 1)), name(path.substr(path.rfind('/') + 1)) {}

    std::string folder;
    std::string name;
};

bool moveFile(const std::string& from, const std::string& to) {
    const Place source(from);
    const Place destination(to);
    const Folder sourceFolder(source.folder);
    const Folder destinationFolder(destination.folder);
    return renameat(sourceFolder.get(), source.name.c_str(), destinationFolder.get(),
                    destination.name.c_str()) == 0;
}

bool deleteFile(const std::string& path) {
    const Place place(path);
    const Folder folder(place.folder);
    return unlinkat(folder.get(), place.name.c_str(), 0) == 0 || errno == ENOENT;
}

bool readAll(int descriptor, std::uint8_t* data, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t count = pread(descriptor, data + done, size - done, static_cast<off_t>(done));
        if (count > 0) {
            done += static_cast<std::size_t>(count);
        } else if (count == 0 || errno != EINTR) {
            return false;  // Cut while it was read, or unreadable.
        }
    }
    return true;
}

bool writeAll(int descriptor, const std::uint8_t* data, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t count = write(descriptor, data + done, size - done);
        if (count > 0) {
            done += static_cast<std::size_t>(count);
        } else if (count == 0 || errno != EINTR) {
            return false;
        }
    }
    return true;
}

/// Null for a missing or empty file. The file is opened at once: a look-up of the path beforehand
/// would cost a tenth of the read of a tile. It is read only when it is a plain file of `size`
/// bytes, the size that its row gives: not through a link, not from a pipe or a device, and not
/// at whatever size a damaged or a sparse file claims.
/// Whether the file is a regular one of that size, which a body may have.
bool hasFile(const std::string& path, std::uint64_t size) {
    if (path.empty()) {
        return false;
    }
    const Place place(path);
    const Folder folder(place.folder);
    struct stat status {};
    return fstatat(folder.get(), place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(status.st_mode) && static_cast<std::uint64_t>(status.st_size) == size &&
           size <= DiskCacheFiles::kMaxBodyBytes;
}

std::shared_ptr<ByteArray> readFile(const std::string& path, std::uint64_t size) {
    if (path.empty()) {
        return nullptr;
    }
    const Place place(path);
    const Folder folder(place.folder);
    const int descriptor =
        openat(folder.get(), place.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0 && errno == ENOENT) {
        return nullptr;
    }
    std::shared_ptr<ByteArray> bytes;
    struct stat status {};
    bool isRead = descriptor >= 0 && fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
                  static_cast<std::uint64_t>(status.st_size) == size &&
                  size <= DiskCacheFiles::kMaxBodyBytes;
    if (isRead && size > 0) {
        try {
            bytes = std::make_shared<ByteArray>(static_cast<std::uint32_t>(size));
            isRead = readAll(descriptor, bytes->getBuffer(), size);
            bytes->setLength(static_cast<std::uint32_t>(size));
        } catch (const std::exception&) {
            isRead = false;
        }
    }
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    if (!isRead) {
        common::log2Debug(kCacheTag, "Cached data file reading failed");
        return nullptr;
    }
    return bytes;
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

std::uint32_t DiskCacheFiles::Checksum(const ByteArray& data) {
    const auto bytes = data.asBytes();
    return Crc32cRuns::Compute(bytes.data(), bytes.size());
}

std::optional<std::string> DiskCacheFiles::GetKey(std::string_view fileName) {
    if (fileName.size() <= kChecksumSuffixLength) {
        return std::nullopt;
    }
    const std::size_t dot = fileName.size() - kChecksumSuffixLength;
    const std::string_view digits = fileName.substr(dot + 1);
    if (fileName[dot] != '.' || digits.find_first_not_of(kHexDigits) != std::string_view::npos) {
        return std::nullopt;
    }
    return fromFileName(fileName.substr(0, dot));
}

DiskCacheFiles::DiskCacheFiles(std::string root, std::string folder)
    : _root(std::move(root)), _folder(std::move(folder)), _directory(_root + _folder) {}

std::string DiskCacheFiles::getTempDirectory() const {
    return _directory + kTempFolder;
}

std::string DiskCacheFiles::getTempFilePath(const std::string& key) const {
    return getTempDirectory() + toFileName(key);
}

std::string DiskCacheFiles::getFilePath(const std::string& key, const DiskCacheItem& item) const {
    if (!isOwnDir(item.type, item.dir)) {
        return {};
    }
    const bool isShortTerm = item.type == DiskCacheType::ShortTerm;
    return getFolderPath(isShortTerm ? std::stoi(item.dir) : kSlotCount) +
           toBodyName(key, item.checksum);
}

std::string DiskCacheFiles::getFolderPath(int folder) const {
    return _directory + (folder < kSlotCount ? std::to_string(folder) + "/" : kLongTermFolder);
}

bool DiskCacheFiles::createFolders() const {
    const std::lock_guard lock(FileAccessLock);
    bool created = File::CreateDirectoryBelow(_root, _folder + kTempFolder);
    for (int folder = 0; created && folder < kBodyFolderCount; ++folder) {
        created = File::CreateDirectoryBelow(_root, getFolderPath(folder).substr(_root.size()));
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

void DiskCacheFiles::removeStored() const {
    const std::lock_guard lock(FileAccessLock);
    for (int folder = 0; folder < kBodyFolderCount; ++folder) {
        File::ClearDirectory(getFolderPath(folder));
    }
    createFolders();
}

std::optional<std::uint64_t> DiskCacheFiles::getFreeSpace() const {
    std::error_code error;
    const auto space = std::filesystem::space(_directory, error);
    return error ? std::nullopt : std::optional<std::uint64_t>(space.available);
}

bool DiskCacheFiles::writeTemp(const std::string& key, const ByteArray& data) const {
    if (data.getLength() > kMaxBodyBytes) {
        return false;  // It would never be read back.
    }
    // The slow part, the writing, happens outside the lock.
    const Folder temp(getTempDirectory());
    // A name that nobody can foresee, so that nothing waits there for the body.
    std::string scratch;
    const int descriptor =
        File::CreateScratchFile(temp.get(), "writing-" + std::to_string(getpid()) + "-", scratch);
    if (descriptor < 0) {
        return false;
    }
    const auto bytes = data.asBytes();
    bool isWritten = writeAll(descriptor, bytes.data(), bytes.size());
    isWritten = ::close(descriptor) == 0 && isWritten;

    const std::lock_guard lock(FileAccessLock);
    if (isWritten && renameat(temp.get(), scratch.c_str(), temp.get(),
                              Place(getTempFilePath(key)).name.c_str()) == 0) {
        return true;
    }
    unlinkat(temp.get(), scratch.c_str(), 0);
    return false;
}

bool DiskCacheFiles::isTemp(const std::string& key, const DiskCacheItem& item) const {
    return holds(getTempFilePath(key), item);
}

bool DiskCacheFiles::holds(const std::string& path, const DiskCacheItem& item) const {
    const std::lock_guard lock(FileAccessLock);
    if (!item.data) {
        const auto stored = readFile(path, item.size);
        return stored && Checksum(*stored) == item.checksum;
    }
    const auto stored = readFile(path, item.data->getLength());
    return stored && stored->asText() == item.data->asText();
}

std::shared_ptr<ByteArray> DiskCacheFiles::readTemp(const std::string& key,
                                                    const DiskCacheItem& item) const {
    std::shared_ptr<ByteArray> bytes;
    {
        const std::lock_guard lock(FileAccessLock);
        bytes = readFile(getTempFilePath(key), item.size);
    }
    if (!bytes || Checksum(*bytes) != item.checksum) {
        return nullptr;
    }
    return bytes;
}

void DiskCacheFiles::removeTemp(const std::string& key) const {
    const std::lock_guard lock(FileAccessLock);
    deleteFile(getTempFilePath(key));
}

bool DiskCacheFiles::store(const std::string& key, const DiskCacheItem& item) const {
    const std::lock_guard lock(FileAccessLock);
    const std::string path = getFilePath(key, item);
    return !path.empty() && moveFile(getTempFilePath(key), path);
}

std::shared_ptr<ByteArray> DiskCacheFiles::read(const std::string& key,
                                                const DiskCacheItem& item) const {
    std::shared_ptr<ByteArray> bytes;
    {
        const std::lock_guard lock(FileAccessLock);
        bytes = readFile(getFilePath(key, item), item.size);
    }
    // The bytes are this reader's own, so the lock need not wait for the checksum.
    if (!bytes || bytes->getLength() != item.size || Checksum(*bytes) != item.checksum) {
        return nullptr;
    }
    return bytes;
}

bool DiskCacheFiles::has(const std::string& key, const DiskCacheItem& item) const {
    const std::lock_guard lock(FileAccessLock);
    return hasFile(getFilePath(key, item), item.size);
}

void DiskCacheFiles::remove(const std::string& key, const DiskCacheItem& item) const {
    removeFile(getFilePath(key, item));
}

void DiskCacheFiles::removeFile(const std::string& path) const {
    const std::lock_guard lock(FileAccessLock);
    if (!path.empty()) {
        deleteFile(path);
    }
}

std::vector<std::string> DiskCacheFiles::listFolder(int folder) const {
    std::vector<std::string> names;
    const Folder listed(getFolderPath(folder));
    const int descriptor = listed.get() >= 0 ? dup(listed.get()) : -1;
    // Closed however the listing ends, a name that memory is too short for among them.
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(
        descriptor >= 0 ? fdopendir(descriptor) : nullptr, &closedir);
    if (!listing) {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        return names;
    }
    // Anything but a folder: a link or a pipe where a body should be goes like a stray body.
    while (const dirent* entry = readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        struct stat status {};
        if (name != "." && name != ".." &&
            fstatat(listed.get(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISDIR(status.st_mode)) {
            names.emplace_back(name);
        }
    }
    return names;
}

}  // namespace orvex::content::cache
