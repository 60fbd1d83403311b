#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace orvex::image {
class ImageData;
}

namespace orvex::geometry::style {

/// What the icons of all the styles that a view keeps may take together, in bytes. A style's icons
/// are claimed together before the first is copied from its sheet, and given back when the last of
/// them has gone. Any thread.
class IconBudget : public std::enable_shared_from_this<IconBudget> {
public:
    /// A claim, given back when it is destroyed. The icons that it pays for hold it.
    class Claim;

    explicit IconBudget(std::uint64_t limit) : _limit(limit) {}

    /// Null if `bytes` are more than is left.
    std::shared_ptr<Claim> claim(std::uint64_t bytes);

    /// Has `icon` hold `claim` for as long as it lives.
    static std::shared_ptr<image::ImageData> Hold(std::shared_ptr<image::ImageData> icon,
                                                  std::shared_ptr<Claim> claim);

    std::uint64_t taken() const { return _taken.load(); }
    std::uint64_t limit() const { return _limit; }

private:
    const std::uint64_t _limit;
    std::atomic<std::uint64_t> _taken = 0;
};

class IconBudget::Claim {
public:
    Claim(std::shared_ptr<IconBudget> budget, std::uint64_t bytes)
        : _budget(std::move(budget)), _bytes(bytes) {}
    ~Claim() { _budget->_taken -= _bytes; }

    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;

private:
    std::shared_ptr<IconBudget> _budget;
    std::uint64_t _bytes;
};

}  // namespace orvex::geometry::style
