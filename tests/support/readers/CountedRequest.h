#pragma once

#include <atomic>
#include <climits>

#include "base/command/Command.h"

namespace orvex::test {

/// A request that counts how often it is asked whether it has been cancelled, and that says so
/// from the `cancelledFrom`-th time on, or once `cancel` is called. Any thread.
class CountedRequest final : public base::command::Command {
public:
    explicit CountedRequest(int cancelledFrom = INT_MAX) : _cancelledFrom(cancelledFrom) {}

    bool isCancelled() const override {
        const int asked = ++_asked;
        return asked >= _cancelledFrom || Command::isCancelled();
    }

    int asked() const { return _asked; }

private:
    const int _cancelledFrom;
    mutable std::atomic<int> _asked = 0;
};

}  // namespace orvex::test
