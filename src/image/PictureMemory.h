#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

namespace orvex::image {

/// What the pictures of the process take together: every texture that a device holds, and every
/// picture from outside (a tile's, a payload's, a panorama's) from the moment it is reserved,
/// before it is decoded, until its bitmap goes. A service chooses how many pictures it sends and
/// how large each is within its side, so each one alone being bounded does not bound the map.
/// Any thread.
class PictureMemory {
public:
    /// What the pictures of the process may take before one from outside is refused: a map of
    /// 1280 x 1280 pixels draws about 40 tiles of 512 x 512 (1 MiB in RGBA), and keeps a few levels
    /// of them and a panorama's 32 tiles, well under a tenth of this.
    static constexpr std::uint64_t kBudget = std::uint64_t{512} << 20;

    /// Bytes of the memory, given back when the share goes. Movable, not copyable.
    class Share {
    public:
        Share() = default;
        Share(Share&& other) noexcept;
        Share& operator=(Share&& other) noexcept;
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        ~Share();

        std::uint64_t bytes() const { return _bytes; }

    private:
        friend class PictureMemory;
        Share(PictureMemory& memory, std::uint64_t bytes) : _memory(&memory), _bytes(bytes) {}

        PictureMemory* _memory = nullptr;
        std::uint64_t _bytes = 0;
    };

    explicit PictureMemory(std::uint64_t budget = kBudget) : _budget(budget) {}
    PictureMemory(const PictureMemory&) = delete;
    PictureMemory& operator=(const PictureMemory&) = delete;

    /// The one that every device and reader of the process counts in.
    static PictureMemory& process();

    /// A share of `bytes` if all that is held with them keeps within the budget; nothing if not.
    /// For a picture from outside, before it is decoded.
    std::optional<Share> reserve(std::uint64_t bytes);

    /// A share of `bytes` whatever is held: for a texture, whose picture was reserved if it came
    /// from outside, and which the engine may need to draw at all.
    Share hold(std::uint64_t bytes);

    std::uint64_t held() const { return _held.load(std::memory_order_relaxed); }
    std::uint64_t budget() const { return _budget; }

private:
    void _giveBack(std::uint64_t bytes) { _held.fetch_sub(bytes, std::memory_order_relaxed); }

    const std::uint64_t _budget;
    std::atomic<std::uint64_t> _held{0};
};

}  // namespace orvex::image
