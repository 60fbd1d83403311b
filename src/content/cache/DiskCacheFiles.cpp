#include "content/cache/DiskCacheFiles.h"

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
using base::io::file::FileMode;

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

/// A name that no other thread or process is writing to.
std::string makeScratchName() {
    static std::atomic<std::uint64_t> count = 0;
    return "writing-" + std::to_string(getpid()) + "-" + std::to_string(count++);
}

bool moveFile(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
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

/// Null for a missing or empty file. The file is opened at once: a look-up of the path beforehand
/// would cost a tenth of the read of a tile.
std::shared_ptr<ByteArray> readFile(const std::string& path) {
    if (path.empty()) {
        return nullptr;
    }
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0 && errno == ENOENT) {
        return nullptr;
    }
    std::shared_ptr<ByteArray> bytes;
    struct stat status {};
    bool isRead = descriptor >= 0 && fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
                  status.st_size <= std::numeric_limits<std::uint32_t>::max();
    if (isRead && status.st_size > 0) {
        const auto size = static_cast<std::uint32_t>(status.st_size);
        try {
            bytes = std::make_shared<ByteArray>(size);
            isRead = readAll(descriptor, bytes->getBuffer(), size);
            bytes->setLength(size);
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

DiskCacheFiles::DiskCacheFiles(std::string directory) : _directory(std::move(directory)) {}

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
    bool created = File::CreateDirectory(getTempDirectory(), true);
    for (int folder = 0; created && folder < kBodyFolderCount; ++folder) {
        created = File::CreateDirectory(getFolderPath(folder), true);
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
    return holds(getTempFilePath(key), data);
}

bool DiskCacheFiles::holds(const std::string& path, const ByteArray& data) const {
    const std::lock_guard lock(FileAccessLock);
    const auto stored = readFile(path);
    return stored && stored->asText() == data.asText();
}

void DiskCacheFiles::removeTemp(const std::string& key) const {
    const std::lock_guard lock(FileAccessLock);
    File::DeleteFile(getTempFilePath(key));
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
        bytes = readFile(getFilePath(key, item));
    }
    // The bytes are this reader's own, so the lock need not wait for the checksum.
    if (!bytes || bytes->getLength() != item.size || Checksum(*bytes) != item.checksum) {
        return nullptr;
    }
    return bytes;
}

void DiskCacheFiles::remove(const std::string& key, const DiskCacheItem& item) const {
    removeFile(getFilePath(key, item));
}

void DiskCacheFiles::removeFile(const std::string& path) const {
    const std::lock_guard lock(FileAccessLock);
    if (!path.empty()) {
        File::DeleteFile(path);
    }
}

std::vector<std::string> DiskCacheFiles::listFolder(int folder) const {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator entry(getFolderPath(folder), error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->is_regular_file(error)) {
            names.push_back(entry->path().filename());
        }
    }
    return names;
}

}  // namespace orvex::content::cache
