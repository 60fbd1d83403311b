#pragma once

#include <cstdint>

#include "geometry/builder/ClippingAllowance.h"

namespace orvex::geometry::polygon::processing::detail {

/// Tells ear clipping when to give up on one polygon: when it has spent what the payload's
/// `ClippingAllowance` gave it, or when the request has been cancelled.
class WorkLimit {
public:
    WorkLimit() = default;

    /// `payload` must outlive this.
    WorkLimit(ClippingAllowance& payload, std::size_t pointCount)
        : _payload(&payload),
          _allowance(payload.isCancelled() ? 0 : payload.allowanceFor(pointCount)) {}

    /// A step is a look at one corner or edge.
    void spend(std::uint64_t steps = 1) {
        _steps += steps;
        if (_steps >= _nextLook) {
            _lookAtRequest();
        }
    }

    /// Once true, it stays so.
    bool isReached() const { return _steps >= _allowance; }

    std::uint64_t steps() const { return _steps; }

private:
    /// A cancelled request is noticed within this many steps, a few hundred microseconds.
    static constexpr std::uint64_t kStepsBetweenLooks = 1 << 16;

    void _lookAtRequest() {
        _nextLook = _steps + kStepsBetweenLooks;
        if (_payload && _payload->isCancelled()) {
            _allowance = 0;
        }
    }

    ClippingAllowance* _payload = nullptr;
    std::uint64_t _allowance = 0;
    std::uint64_t _steps = 0;
    std::uint64_t _nextLook = kStepsBetweenLooks;
};

}  // namespace orvex::geometry::polygon::processing::detail
