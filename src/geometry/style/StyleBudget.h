#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace orvex::geometry::style {

/// What one kind of thing that a view's styles make (icons, palettes) may take together, in bytes.
/// What a style makes is claimed before it is made, and the claim is given back when the last of
/// what it pays for has gone. Any thread.
class StyleBudget : public std::enable_shared_from_this<StyleBudget> {
public:
    /// A claim, given back when it is destroyed. What it pays for holds it.
    class Claim;

    explicit StyleBudget(std::uint64_t limit) : _limit(limit) {}
    virtual ~StyleBudget() = default;

    /// Null if `bytes` are more than is left.
    std::shared_ptr<Claim> claim(std::uint64_t bytes);

    std::uint64_t taken() const { return _taken.load(); }
    std::uint64_t limit() const { return _limit; }

private:
    const std::uint64_t _limit;
    std::atomic<std::uint64_t> _taken = 0;
};

class StyleBudget::Claim {
public:
    Claim(std::shared_ptr<StyleBudget> budget, std::uint64_t bytes)
        : _budget(std::move(budget)), _bytes(bytes) {}
    ~Claim() { _budget->_taken -= _bytes; }

    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;

private:
    std::shared_ptr<StyleBudget> _budget;
    std::uint64_t _bytes;
};

}  // namespace orvex::geometry::style
