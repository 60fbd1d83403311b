#pragma once

#include <algorithm>
#include <utility>

namespace orvex::app::api {

/// What a manager of a panorama view owes it: pieces that memory was too short to make, show or
/// tell, which it tries again at the frames that follow. A try comes at the next frame, then,
/// while memory stays short, after waits that double up to `kLongestWait` frames, so that a long
/// shortage costs a few tries, and once memory is back the pieces come within that many frames.
/// A flag and two counters: marking what is owed never needs memory. Frame thread only.
///
///     if (_owed.isDue()) {
///         _makeWhatIsMissing();  // which calls `owe` for each piece that runs short again
///         _owed.tried();
///     }
class OwedWork {
public:
    static constexpr int kLongestWait = 32;  ///< Frames.

    /// Something is owed. Answers whether this begins a shortage, which is then worth a line: a
    /// piece that runs short again as it is tried, or while others are owed, is not.
    bool owe() noexcept {
        if (_trying) {
            _fellShort = true;
            return false;
        }
        if (_owed) {
            return false;
        }
        _owed = true;
        _wait = 1;
        _left = 1;
        return true;
    }

    /// Nothing is owed any more: what was owed is no longer wanted.
    void clear() noexcept {
        _owed = false;
        _fellShort = false;
    }

    bool isOwed() const noexcept { return _owed; }

    /// Called once a frame: whether the pieces owed are to be tried at this one.
    bool isDue() noexcept {
        if (!_owed || --_left > 0) {
            return false;
        }
        _trying = true;
        _fellShort = false;
        return true;
    }

    /// Ends a try: nothing is owed unless a piece ran short again, whose next try then waits
    /// longer.
    void tried() noexcept {
        _trying = false;
        if (!std::exchange(_fellShort, false)) {
            _owed = false;
            return;
        }
        _wait = std::min(2 * _wait, kLongestWait);
        _left = _wait;
    }

private:
    bool _owed = false;
    bool _trying = false;
    bool _fellShort = false;
    int _wait = 1;
    int _left = 1;
};

}  // namespace orvex::app::api
