#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvex::platform {

/// A program or a library together with its resources, or just a folder of resources.
struct Bundle {
    /// The framework's own: its resources are in "../share/orvex" from the file that holds its
    /// code.
    static const Bundle& Framework();

    /// The folder at that path, if there is one.
    static std::optional<Bundle> Open(const std::string& path);

    /// The folder of the resources, without a final "/". Empty if it is not known.
    std::string path = {};
    std::string identifier = {};
    /// The version that people see, such as "2.3.0".
    std::string shortVersion = "0.0.0";
    /// The number of the build, such as "41".
    std::string version = "0";
};

/// Whether the user has the application in front of them. The host keeps it up to date.
enum class ApplicationState {
    Active,
    Inactive,
    Background,
};

/// The host program, as the framework sees it. Change what needs changing before making a view
/// container. UI thread only.
///
/// Where memory is too short, a call that makes a text or a folder's path (the folders, `Open`,
/// the first `Shared` and `Framework`) or takes a handler throws `std::bad_alloc` as the standard
/// containers do, having changed nothing; the next call tries again. The rest make nothing.
class Application {
public:
    /// Is told whether a line is a warning or an error, and the line without its line feed.
    using LogHandler = std::function<void(bool isProblem, std::string_view line)>;

    /// The process's one application.
    static Application& Shared();

    /// Maps are drawn only while it is `Active`, as it is at first.
    ApplicationState state() const { return _state; }
    void setState(ApplicationState state) { _state = state; }

    /// At first the identifier is the program's file name, and the resources are in
    /// "../share/orvex" from the program. The map service is told the identifier and the versions.
    const Bundle& mainBundle() const { return _mainBundle; }
    void setMainBundle(Bundle bundle) { _mainBundle = std::move(bundle); }

    /// The application's own folders, without a final "/"; they need not exist yet. Each is named
    /// after the identifier, below $XDG_DATA_HOME, $XDG_CONFIG_HOME and $XDG_CACHE_HOME.
    std::string documentDirectory() const;
    std::string preferencesDirectory() const;
    std::string cacheDirectory() const;

    /// Puts the caches elsewhere; empty brings the default back. The framework deletes things in
    /// this folder, so give it one that holds nothing else.
    void setCacheDirectory(std::string path) { _cacheDirectory = std::move(path); }

    /// Takes the framework's log away from standard error; an empty handler puts it back. The
    /// handler is called on any thread, one line at a time, and may still be called after the
    /// map views are gone, while their disk caches finish writing, which the process waits for as
    /// it ends.
    void setLogHandler(LogHandler handler);

private:
    Application();

    std::string _directory(const char* variable, const char* belowHome) const;

    ApplicationState _state = ApplicationState::Active;
    Bundle _mainBundle;
    std::string _cacheDirectory;
};

}  // namespace orvex::platform
