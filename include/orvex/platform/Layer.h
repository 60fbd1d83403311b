#pragma once

#include <orvex/platform/Image.h>

#include <chrono>
#include <cstdint>
#include <optional>

namespace orvex::platform {

/// The opaque surface behind a view that draws. It keeps the picture that was last presented, on
/// the GPU. UI thread only.
class Layer {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    virtual ~Layer() = default;

    /// Pixels per point of its pictures.
    double contentsScale() const { return _contentsScale; }
    void setContentsScale(double scale) { _contentsScale = scale; }

    /// How many pictures have been presented, and when the last one was.
    std::uint64_t presentCount() const { return _presentCount; }
    std::optional<TimePoint> lastPresentTime() const { return _lastPresentTime; }

    /// Reads the last picture back, which is slow. Null before the first, and null with one error
    /// line where memory is too short for it or its drawing context cannot be made current; it
    /// throws nothing.
    virtual ImagePtr snapshot() const = 0;

protected:
    void _didPresent();

private:
    double _contentsScale = 1;
    std::uint64_t _presentCount = 0;
    std::optional<TimePoint> _lastPresentTime;
};

}  // namespace orvex::platform
