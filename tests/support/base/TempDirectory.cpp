/*
 * Makes a directory with a unique name, resolves and writes files below it, and removes the whole
 * tree in the destructor; `readFile` stands apart and works on paths outside it too.
 */
#include "support/base/TempDirectory.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace orvex::test {

TempDirectory::TempDirectory()
    : _path(std::filesystem::temp_directory_path() / "orvex-test-XXXXXX") {
    // Fills in the final X's within `_path` itself, so that the member holds the real name from
    // here on.
    if (mkdtemp(_path.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), _path);
    }
}

TempDirectory::~TempDirectory() {
    // With an error code, `remove_all` reports a failure instead of throwing it out of a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

std::string TempDirectory::path(std::string_view relative) const {
    return _path + '/' + std::string(relative);
}

std::string TempDirectory::write(std::string_view relative, std::string_view content) const {
    const std::filesystem::path file = path(relative);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file;
}

std::string readFile(const std::string& path) {
    const std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::system_error(errno, std::generic_category(), path);
    }
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

}  // namespace orvex::test
