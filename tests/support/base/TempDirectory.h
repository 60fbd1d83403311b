#pragma once

#include <string>
#include <string_view>

namespace orvex::test {

/// A fresh directory that goes, with all that it holds, when this object does.
class TempDirectory {
public:
    TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    ~TempDirectory();

    /// The directory, without a final "/".
    const std::string& path() const { return _path; }

    /// The path of something inside it.
    std::string path(std::string_view relative) const;

    /// Writes a file, making the directories above it, and returns its path.
    std::string write(std::string_view relative, std::string_view content) const;

private:
    std::string _path;
};

/// The whole of a file. Throws if it cannot be opened.
std::string readFile(const std::string& path);

}  // namespace orvex::test
