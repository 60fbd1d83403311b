#pragma once

#include <map>
#include <optional>
#include <string>

namespace orvex::platform {

/// A few named texts that last from one run of the application to the next.
class UserDefaults {
public:
    /// The application's own, as they are on disk now.
    static UserDefaults Standard();

    /// Reads the file as far as it makes sense; it need not exist.
    explicit UserDefaults(std::string path);

    std::optional<std::string> value(const std::string& key) const;
    void setValue(const std::string& key, std::string value);

    /// Replaces the file, wholly or not at all, and says which.
    bool synchronize() const;

private:
    std::string _path;
    std::map<std::string, std::string> _values;
};

}  // namespace orvex::platform
