#include "platform/UserDefaults.h"

#include <orvex/platform/Application.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iomanip>

namespace orvex::platform {

UserDefaults UserDefaults::Standard() {
    return UserDefaults(Application::Shared().preferencesDirectory() + "/defaults");
}

UserDefaults::UserDefaults(std::string path) : _path(std::move(path)) {
    std::ifstream file(_path);
    std::string key;
    std::string value;
    while (file >> std::quoted(key) >> std::quoted(value)) {
        _values[key] = value;
    }
}

std::optional<std::string> UserDefaults::value(const std::string& key) const {
    const auto found = _values.find(key);
    return found == _values.end() ? std::nullopt : std::optional(found->second);
}

void UserDefaults::setValue(const std::string& key, std::string value) {
    _values[key] = std::move(value);
}

bool UserDefaults::synchronize() const {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(_path).parent_path(), error);

    // Another run of the application may be reading or writing at this moment.
    const std::string draft = _path + "." + std::to_string(getpid());
    std::ofstream file(draft);
    for (const auto& [key, value] : _values) {
        file << std::quoted(key) << ' ' << std::quoted(value) << '\n';
    }
    file.close();
    if (file) {
        std::filesystem::rename(draft, _path, error);
    }
    if (!file || error) {
        std::filesystem::remove(draft, error);
        return false;
    }
    return true;
}

}  // namespace orvex::platform
