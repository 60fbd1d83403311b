#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>

namespace orvex::platform {

/// A few named texts that last from one run of the application to the next.
///
/// The file is the application's own, but it is trusted for its texts only: it is read only when it
/// is a plain file of at most `kMaxFileBytes`, a store that is larger reads as empty, and a name or
/// a value longer than `kMaxTextBytes` is passed over.
class UserDefaults {
public:
    /// Of the whole file. Its texts are names and versions, a few dozen bytes each.
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;
    /// Of one name or one value.
    static constexpr std::size_t kMaxTextBytes = 64 * 1024;

    /// The application's own, as they are on disk now.
    static UserDefaults Standard();

    /// Reads the file as far as it makes sense; it need not exist.
    explicit UserDefaults(std::string path);

    std::optional<std::string> value(const std::string& key) const;
    void setValue(const std::string& key, std::string value);

    /// Replaces the file, wholly or not at all, and says which; memory that runs short leaves it as
    /// it was and comes out as `std::bad_alloc`. Texts past their bounds are not written, since
    /// they would not be read.
    bool synchronize() const;

private:
    std::string _path;
    std::map<std::string, std::string> _values;
};

}  // namespace orvex::platform
