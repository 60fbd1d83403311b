#include "platform/UserDefaults.h"

#include <fcntl.h>
#include <orvex/platform/Application.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "base/io/file/File.h"
#include "common/Log.h"

namespace orvex::platform {
namespace {

constexpr const char* kTag = "UserDefaults";
constexpr std::string_view kSpaces = " \t\n\v\f\r";

/// What the file holds, if it is a plain file within its bound. A pipe in its place would keep the
/// reading waiting for a writer, and a link would lead to somebody else's file.
std::optional<std::string> readStore(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno != ENOENT) {
            common::log2Warn(kTag, "%s is not a file of settings; it reads as empty", path.c_str());
        }
        return std::nullopt;
    }
    std::optional<std::string> text;
    struct stat status {};
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<std::uint64_t>(status.st_size) <= UserDefaults::kMaxFileBytes) {
        text.emplace(static_cast<std::size_t>(status.st_size), '\0');
        std::size_t done = 0;
        for (ssize_t count = 1; done < text->size() && count > 0;) {
            count = pread(descriptor, text->data() + done, text->size() - done,
                          static_cast<off_t>(done));
            done += count > 0 ? static_cast<std::size_t>(count) : 0;
        }
        text->resize(done);  // Cut while it was read.
    } else {
        common::log2Warn(kTag,
                         "%s is not a file of settings of at most %zu bytes; it reads as empty",
                         path.c_str(), UserDefaults::kMaxFileBytes);
    }
    ::close(descriptor);
    return text;
}

/// Reads one text as `appendText` and `std::quoted` write it, in quotes with a "\" before each
/// quote or "\" within, or a bare word as `std::quoted` reads one. False at the end, or at a quote
/// that is never closed, which takes the rest of the file with it.
bool readText(std::string_view& rest, std::string& text) {
    const std::size_t start = rest.find_first_not_of(kSpaces);
    if (start == std::string_view::npos) {
        return false;
    }
    rest.remove_prefix(start);
    if (rest.front() != '"') {
        const std::size_t end = std::min(rest.find_first_of(kSpaces), rest.size());
        text = rest.substr(0, end);
        rest.remove_prefix(end);
        return true;
    }
    text.clear();
    for (std::size_t i = 1; i < rest.size(); ++i) {
        if (rest[i] == '"') {
            rest.remove_prefix(i + 1);
            return true;
        }
        if (rest[i] == '\\' && i + 1 < rest.size()) {
            ++i;
        }
        text += rest[i];
    }
    return false;
}

/// Writes `text` as `readText` reads it. A stream would keep a failed allocation to itself and
/// write a part of the texts in place of them all; a string throws.
void appendText(std::string& lines, std::string_view text) {
    lines += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            lines += '\\';
        }
        lines += c;
    }
    lines += '"';
}

bool isWithinBound(const std::string& text) {
    return text.size() <= UserDefaults::kMaxTextBytes;
}

}  // namespace

UserDefaults UserDefaults::Standard() {
    return UserDefaults(Application::Shared().preferencesDirectory() + "/defaults");
}

UserDefaults::UserDefaults(std::string path) : _path(std::move(path)) {
    const auto text = readStore(_path);
    std::string_view rest = text ? std::string_view(*text) : std::string_view();
    std::string key;
    std::string value;
    bool isAnyTooLong = false;
    while (readText(rest, key) && readText(rest, value)) {
        if (isWithinBound(key) && isWithinBound(value)) {
            _values[key] = value;
        } else {
            isAnyTooLong = true;
        }
    }
    if (isAnyTooLong) {
        common::log2Warn(kTag, "%s holds texts of more than %zu bytes; they are passed over",
                         _path.c_str(), kMaxTextBytes);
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
    std::string text;
    for (const auto& [key, value] : _values) {
        if (isWithinBound(key) && isWithinBound(value)) {
            appendText(text, key);
            text += ' ';
            appendText(text, value);
            text += '\n';
        }
    }
    if (text.size() > kMaxFileBytes) {
        return false;
    }

    const std::filesystem::path path(_path);
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        return false;
    }
    // Another run of the application may be reading or writing at this moment, and something may
    // stand at any name that could be foreseen.
    std::string scratch;
    const int descriptor = base::io::file::File::CreateScratchFile(
        directory, "." + path.filename().string() + ".", scratch);
    std::FILE* const file = descriptor >= 0 ? fdopen(descriptor, "w") : nullptr;
    bool isWritten = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (file) {
        isWritten = std::fclose(file) == 0 && isWritten;
    } else if (descriptor >= 0) {
        ::close(descriptor);
    }
    const std::string name = path.filename().string();
    const bool isReplaced =
        isWritten && renameat(directory, scratch.c_str(), directory, name.c_str()) == 0;
    if (descriptor >= 0 && !isReplaced) {
        unlinkat(directory, scratch.c_str(), 0);
    }
    ::close(directory);
    return isReplaced;
}

}  // namespace orvex::platform
