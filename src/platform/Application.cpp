/*
 * Works out where resources and the user's data, settings and caches lie. Resource folders are
 * derived from the place of a code file, and user folders from an XDG variable or the home
 * directory, with the program's identifier appended. The results are plain paths, and no folder is
 * created here.
 */
#include <orvex/platform/Application.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <filesystem>

#include "common/Log.h"
#include "platform/Device.h"

namespace orvex::platform {

namespace fs = std::filesystem;

namespace {

constexpr char kResourcesFromCode[] = "../share/orvex";
constexpr char kFrameworkIdentifier[] = "OrvexMaps";
constexpr char kUnknownProgram[] = "orvex_map";

// Failure gives an empty path instead of an exception, and the callers test for that.
fs::path ProgramFile() {
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error);
}

/// The shared library that the framework was linked into, or else the program.
fs::path FrameworkFile() {
    Dl_info info;
    link_map* module = nullptr;
    // Asks the loader which module contains the address of a constant in this file. For the main
    // program the loader's name is empty, which leads to the fallback.
    const bool found = dladdr1(kFrameworkIdentifier, &info, reinterpret_cast<void**>(&module),
                               RTLD_DL_LINKMAP) != 0;
    return found && *module->l_name != '\0' ? fs::path(module->l_name) : ProgramFile();
}

// The file /opt/app/bin/map gives /opt/app/share/orvex. The path is normalised as text, without a
// look at the disk.
std::string ResourcesOf(const fs::path& code) {
    return code.empty() ? "" : (code.parent_path() / kResourcesFromCode).lexically_normal();
}

}  // namespace

const Bundle& Bundle::Framework() {
    static const Bundle bundle{.path = ResourcesOf(FrameworkFile()),
                               .identifier = kFrameworkIdentifier,
                               .shortVersion = ORVEX_VERSION};
    return bundle;
}

std::optional<Bundle> Bundle::Open(const std::string& path) {
    std::error_code error;
    if (!fs::is_directory(path, error)) {
        return std::nullopt;
    }
    return Bundle{.path = path};
}

Application& Application::Shared() {
    static Application application;
    return application;
}

Application::Application() {
    const fs::path program = ProgramFile();
    _mainBundle.path = ResourcesOf(program);
    _mainBundle.identifier = program.empty() ? kUnknownProgram : program.filename().string();
}

std::string Application::documentDirectory() const {
    return _directory("XDG_DATA_HOME", ".local/share");
}

std::string Application::preferencesDirectory() const {
    return _directory("XDG_CONFIG_HOME", ".config");
}

std::string Application::cacheDirectory() const {
    // A directory that was set is used as it stands, without the identifier below it.
    return _cacheDirectory.empty() ? _directory("XDG_CACHE_HOME", ".cache") : _cacheDirectory;
}

void Application::setLogHandler(LogHandler handler) {
    common::LogSink sink;
    if (handler) {
        sink = [handler = std::move(handler)](common::LogType type, std::string_view line) {
            // The log's types shrink to one flag, true for errors and false for the rest.
            handler(type == common::LogType::Error, line);
        };
    }
    common::setLogSink(std::move(sink));
}

std::string Application::_directory(const char* variable, const char* belowHome) const {
    // By the XDG rules, a relative path counts as unset.
    const char* value = std::getenv(variable);
    // For a program named map, XDG_CACHE_HOME=/var/c gives /var/c/map; unset, with the home
    // /home/u, it gives /home/u/.cache/map.
    const fs::path base =
        value && *value == '/' ? fs::path(value) : fs::path(Device::HomeDirectory()) / belowHome;
    // Without a name, the folder would be the one that all applications share.
    return base / (_mainBundle.identifier.empty() ? kUnknownProgram : _mainBundle.identifier);
}

}  // namespace orvex::platform
