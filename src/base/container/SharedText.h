#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace orvex::base::container {

/// A text that many records keep: its copies share one string, which goes with the last of them.
/// It never changes once made, so that any thread may read it. The empty text holds no string.
class SharedText {
public:
    SharedText() = default;
    /// Implicit, so that a record's text may be set from a string: each such text is its own.
    SharedText(std::string text)  // NOLINT(google-explicit-constructor)
        : _text(text.empty() ? nullptr : std::make_shared<const std::string>(std::move(text))) {}
    SharedText(const char* text) : SharedText(std::string(text)) {}  // NOLINT

    const std::string& str() const { return _text ? *_text : nothing(); }
    operator const std::string&() const { return str(); }  // NOLINT(google-explicit-constructor)
    bool empty() const { return !_text; }

    /// Whether both are copies of one text: what one of them keeps, the other keeps too.
    bool sharesWith(const SharedText& other) const { return _text == other._text; }

    friend bool operator==(const SharedText& a, std::string_view b) { return a.str() == b; }
    friend bool operator==(const SharedText& a, const char* b) { return a.str() == b; }
    friend bool operator==(const SharedText& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const SharedText& a, const SharedText& b) { return a.str() == b.str(); }

private:
    static const std::string& nothing() {
        static const std::string none;
        return none;
    }

    std::shared_ptr<const std::string> _text;
};

std::ostream& operator<<(std::ostream& out, const SharedText& text);

}  // namespace orvex::base::container
