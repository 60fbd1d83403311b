#include "platform/Backup.h"

#include <cerrno>
#include <fstream>

namespace orvex::platform {

namespace {

// Both are fixed by the cache directory tagging convention.
constexpr char kTagFile[] = "/CACHEDIR.TAG";
constexpr char kTag[] = "Signature: 8a477f597d28d172789f06886806bc55\n";

}  // namespace

std::error_code ExcludeFromBackup(const std::string& directory) {
    errno = 0;
    std::ofstream file(directory + kTagFile);
    file << kTag << std::flush;
    if (file) {
        return {};
    }
    return {errno != 0 ? errno : EIO, std::generic_category()};
}

}  // namespace orvex::platform
