#pragma once

#include <cstdint>
#include <string>

#include "base/io/Uri.h"

namespace orvex::base::container {
class ByteArray;
}

namespace orvex::base::io::file {

/// The two are the same on a system that does not translate line ends.
enum class FileMode { Binary = 0, Text = 1 };

/// One file, read or written whole. For one thread at a time.
///
/// The handle's operations throw `std::runtime_error` when they fail; the static functions never
/// throw, and report through their result and the log.
class File {
public:
    File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    /// Opens the file at the address's `text`. Unless `readOnly`, a missing file is created.
    /// Opening never waits: a file to be read must be a plain file, not a pipe or a device.
    void open(const Uri& uri, FileMode mode, bool readOnly, bool truncate);

    /// A failure to close shows in `isOK`.
    void close();

    /// Writes all of a non-empty array over the start of the file; a longer file keeps its tail.
    void write(const container::ByteArray& bytes);

    /// Reads the file to the array's cursor, which does not move, and gives the array its length.
    void read(container::ByteArray* bytes);

    /// False once an operation on the file has failed, until the next successful `open`.
    bool isOK() const { return _isOK; }

    /// The file's size when it was opened, or the size of the last write.
    std::uint32_t getLength() const { return _length; }

    static bool IsExist(const std::string& path);

    /// Alone it says whether it made the directory; `recursive`, whether the directory is there.
    static bool CreateDirectory(const std::string& path, bool recursive);

    /// True when the file is gone, also if it never was there.
    static bool DeleteFile(const std::string& path);

    static bool CopyFile(const std::string& source, const std::string& destination);

    /// Creates a file for writing in the open directory, afresh, under `prefix` and digits that
    /// nobody can foresee: never one that was there, nor what a link of that name leads to. Gives
    /// its descriptor, which the caller closes, and its name; -1 when none could be made.
    static int CreateScratchFile(int directory, const std::string& prefix, std::string& name);

    /// Makes each directory of `relative` below `root` that is missing, and `root` too. Below
    /// `root` all is the caller's own, so what stands in the place of one of them and is no
    /// directory, a link above all, is removed and replaced, never followed.
    static bool CreateDirectoryBelow(const std::string& root, const std::string& relative);

    /// Deletes what a directory holds, except entries whose name begins with ".". A symbolic link
    /// in it is removed, never followed, and so is the directory when it is one: then nothing is
    /// deleted.
    static void ClearDirectory(const std::string& path);

    /// Clears a directory and removes it, if that has left it empty.
    static void RemoveDirectory(const std::string& path);

private:
    static constexpr int kClosed = -1;

    void _requireOpen(const char* operation) const;
    [[noreturn]] void _fail(const char* message);

    Uri _uri;
    std::uint32_t _length = 0;
    int _descriptor = kClosed;
    bool _isOK = true;
};

}  // namespace orvex::base::io::file
