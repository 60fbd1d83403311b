#include "base/io/file/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <utility>

#include "base/container/ByteArray.h"
#include "common/Log.h"

namespace orvex::base::io::file {
namespace {

using common::kCoreTag;
using common::log2Error;

constexpr mode_t kFilePermissions = 0666;
constexpr mode_t kSingleDirectoryPermissions = 0771;
constexpr mode_t kNestedDirectoryPermissions = 0755;
constexpr std::size_t kCopyChunkSize = 16 * 1024;

struct Closer {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
    void operator()(DIR* directory) const { closedir(directory); }
};
using Stream = std::unique_ptr<std::FILE, Closer>;
using Listing = std::unique_ptr<DIR, Closer>;

int openDescriptor(const std::string& path, bool readOnly, bool truncate) {
    // A pipe would wait for its other end, in the opening or the reading.
    if (readOnly) {
        return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    const int flags = O_CREAT | O_NONBLOCK | O_CLOEXEC | (truncate ? O_TRUNC : 0);
    const int descriptor = ::open(path.c_str(), O_RDWR | flags, kFilePermissions);
    return descriptor >= 0 ? descriptor : ::open(path.c_str(), O_WRONLY | flags, kFilePermissions);
}

/// A directory has no length, and neither has a file too large for a byte array. What is read is
/// a plain file: a pipe or a device has no end, or one that may never come.
std::optional<std::uint32_t> lengthOf(int descriptor, bool readOnly) {
    struct stat status;
    if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode) ||
        (readOnly && !S_ISREG(status.st_mode)) ||
        status.st_size > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(status.st_size);
}

/// Repeats `pread` or `pwrite` until the first `size` bytes of the file have passed.
template <class Transfer, class Byte>
bool transferAll(Transfer transfer, int descriptor, Byte* data, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t count = transfer(descriptor, data + done, size - done, done);
        if (count > 0) {
            done += count;
        } else if (count == 0 || errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool isDirectory(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool isSameFile(const std::string& a, const std::string& b) {
    struct stat first, second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           S_ISREG(first.st_mode) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool copyStream(std::FILE* source, Stream destination) {
    char chunk[kCopyChunkSize];
    bool isWritten = true;
    while (isWritten && !std::feof(source)) {
        const std::size_t count = std::fread(chunk, 1, sizeof chunk, source);
        if (std::ferror(source)) {
            log2Error(kCoreTag, "copyFile failed to read from source file. errno=%d", errno);
            return false;
        }
        isWritten = std::fwrite(chunk, 1, count, destination.get()) == count;
    }
    // A full disk may only show when closing writes out the last of the buffer.
    if (!isWritten || std::fclose(destination.release()) != 0) {
        log2Error(kCoreTag, "copyFile failed to write to destination file. errno=%d", errno);
        return false;
    }
    return true;
}

void removeEntry(int parent, const char* name);

/// Whether the entry, or what it links to, may be read. It is not opened: it may be a pipe or a
/// device, which an opening can wait for or set going.
bool isReadable(int parent, const char* name) {
    return faccessat(parent, name, R_OK, 0) == 0;
}

/// A path without its final "/", with which the system would follow a link after all.
std::string withoutFinalSlash(const std::string& path) {
    const std::size_t last = path.find_last_not_of('/');
    return last == std::string::npos ? path.substr(0, 1) : path.substr(0, last + 1);
}

/// Opens the directory `name` in `parent`, made if it is missing and made anew if something else
/// stands there; -1 when that fails.
int openOwnDirectory(int parent, const char* name, const std::string& path) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (mkdirat(parent, name, kNestedDirectoryPermissions) != 0 && errno != EEXIST) {
            return -1;
        }
        const int directory = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (directory >= 0 || (errno != ELOOP && errno != ENOTDIR)) {
            return directory;
        }
        common::log2Warn(kCoreTag, "not a directory, made anew : %s", path.c_str());
        if (unlinkat(parent, name, 0) != 0) {
            return -1;
        }
    }
    return -1;
}

/// Deletes what an open directory holds, and closes it. Walking by descriptor sets no limit to the
/// length of a path, and leaves no moment in which a directory could be swapped for a link.
void clearAndClose(int directory) {
    const Listing listing(fdopendir(directory));
    if (!listing) {
        ::close(directory);
        return;
    }
    while (const dirent* entry = readdir(listing.get())) {
        if (entry->d_name[0] != '.') {
            removeEntry(directory, entry->d_name);
        }
    }
}

void removeEntry(int parent, const char* name) {
    const int directory = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (directory >= 0) {
        clearAndClose(directory);
        unlinkat(parent, name, AT_REMOVEDIR);
    } else if (isReadable(parent, name)) {
        // A link goes, and never what it points to. What can't be read, a broken link among them,
        // stays.
        unlinkat(parent, name, 0);
    }
}

}  // namespace

File::~File() {
    if (_descriptor != kClosed) {
        ::close(_descriptor);
    }
}

void File::open(const Uri& uri, FileMode, bool readOnly, bool truncate) {
    if (_descriptor != kClosed) {
        const std::string message = "Already opened: " + uri.text;
        common::log2Info(kCoreTag, "%s", message.c_str());
        throw std::runtime_error(message);
    }
    _uri = uri;
    const int descriptor = openDescriptor(uri.text, readOnly, truncate);
    const auto length = descriptor >= 0 ? lengthOf(descriptor, readOnly) : std::nullopt;
    if (!length) {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        common::log2Debug(kCoreTag, "Can't open a file: %s", uri.text.c_str());
        _fail("Can't open a file: ");
    }
    _descriptor = descriptor;
    _length = *length;
    _isOK = true;
}

void File::close() {
    _requireOpen("close");
    if (::close(std::exchange(_descriptor, kClosed)) != 0) {
        _isOK = false;
    }
}

void File::write(const container::ByteArray& bytes) {
    _requireOpen("write");
    _length = bytes.getLength();
    if (_length == 0) {
        common::log2Warn(kCoreTag, "write data length is zero. %s", _uri.text.c_str());
        throw std::runtime_error("write data length is zero");
    }
    if (!transferAll(pwrite, _descriptor, bytes.getBegin(), _length)) {
        _fail("Can't write a file: ");
    }
}

void File::read(container::ByteArray* bytes) {
    _requireOpen("read");
    if (bytes->getCapacity() - bytes->getPosition() < _length) {
        throw std::runtime_error("bytes'length is too short.");
    }
    if (!transferAll(pread, _descriptor, bytes->getBuffer(), _length)) {
        _fail("Can't read a file: ");
    }
    bytes->setLength(_length);
}

bool File::IsExist(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

bool File::CreateDirectory(const std::string& path, bool recursive) {
    if (!recursive) {
        return mkdir(path.c_str(), kSingleDirectoryPermissions) == 0;
    }
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '/' && path[i] != '\\' && i + 1 < path.size()) {
            continue;
        }
        // Making before looking stays right when another thread makes the same directory.
        const std::string prefix = path.substr(0, i + 1);
        if (mkdir(prefix.c_str(), kNestedDirectoryPermissions) != 0 && !isDirectory(prefix)) {
            log2Error(kCoreTag, "cannot create directory : %s", prefix.c_str());
            return false;
        }
    }
    return true;
}

bool File::DeleteFile(const std::string& path) {
    if (std::remove(path.c_str()) == 0) {
        return true;
    }
    const int error = errno;
    common::log2Debug(kCoreTag, "Failed to delete. errno=%d : '%s'", error, path.c_str());
    return error == ENOENT || error == ENOTDIR;
}

bool File::CopyFile(const std::string& source, const std::string& destination) {
    const Stream input(std::fopen(source.c_str(), "rbe"));
    if (!input) {
        log2Error(kCoreTag, "copyFile failed to open source file. errno=%d : '%s'", errno,
                  source.c_str());
        return false;
    }
    // It is its own copy already, and opening it as the destination would empty it.
    if (isSameFile(source, destination)) {
        return true;
    }
    Stream output(std::fopen(destination.c_str(), "w+be"));
    if (!output) {
        log2Error(kCoreTag, "copyFile failed to open destination file. errno=%d : '%s'", errno,
                  destination.c_str());
        return false;
    }
    return copyStream(input.get(), std::move(output));
}

bool File::CreateDirectoryBelow(const std::string& root, const std::string& relative) {
    if (!CreateDirectory(root, true)) {
        return false;
    }
    int parent = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string path = withoutFinalSlash(root);
    for (std::size_t start = 0; parent >= 0 && start < relative.size();) {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        const std::string name = relative.substr(start, end - start);
        start = end + 1;
        if (name.empty()) {
            continue;
        }
        path += "/" + name;
        const int directory = openOwnDirectory(parent, name.c_str(), path);
        ::close(parent);
        parent = directory;
    }
    if (parent < 0) {
        log2Error(kCoreTag, "cannot create directory : %s", path.c_str());
        return false;
    }
    ::close(parent);
    return true;
}

int File::CreateScratchFile(int directory, const std::string& prefix, std::string& name) {
    constexpr int kAttempts = 8;
    constexpr int kDigits = 16;
    thread_local std::mt19937_64 random = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        name = prefix;
        for (std::uint64_t bits = random(), digit = 0; digit < kDigits; ++digit, bits >>= 4) {
            name += "0123456789abcdef"[bits & 0xf];
        }
        const int descriptor =
            openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   kFilePermissions);
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
    }
    return -1;
}

void File::ClearDirectory(const std::string& path) {
    const int directory =
        ::open(withoutFinalSlash(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (directory >= 0) {
        clearAndClose(directory);
    }
}

void File::RemoveDirectory(const std::string& path) {
    const std::string entry = withoutFinalSlash(path);
    if (isDirectory(entry)) {
        removeEntry(AT_FDCWD, entry.c_str());
    }
}

void File::_requireOpen(const char* operation) const {
    if (_descriptor == kClosed) {
        throw std::runtime_error(std::string("need to open a file before ") + operation);
    }
}

void File::_fail(const char* message) {
    _isOK = false;
    throw std::runtime_error(message + _uri.text);
}

}  // namespace orvex::base::io::file
