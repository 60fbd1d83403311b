#pragma once

#include <cstdint>
#include <new>
#include <unordered_set>

namespace orvex::graphics::device {

/// Reports the binding of a GL object that has been deleted. GL itself would silently make a new,
/// empty object of that name. `kind` is a GL target such as `GL_TEXTURE_2D`.
class GraphicsErrorDetector {
public:
    void allocHandle(std::uint32_t kind, std::uint32_t name) { _deleted.erase(_key(kind, name)); }
    /// Called where objects are destroyed, so it never throws: a name that there is no memory to
    /// record goes unrecorded, as one never seen.
    void deallocHandle(std::uint32_t kind, std::uint32_t name) noexcept {
        try {
            _deleted.insert(_key(kind, name));
        } catch (const std::bad_alloc&) {
        }
    }

    /// A name that the detector has never seen passes.
    void bindHandle(std::uint32_t kind, std::uint32_t name) const;

    void reset() { _deleted.clear(); }

private:
    static std::uint64_t _key(std::uint32_t kind, std::uint32_t name) {
        return std::uint64_t{kind} << 32 | name;
    }

    std::unordered_set<std::uint64_t> _deleted;
};

}  // namespace orvex::graphics::device
