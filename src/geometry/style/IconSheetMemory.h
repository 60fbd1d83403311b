#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

namespace orvex::geometry::style {

/// The most pixels that a style's icon sheet may have: 4096 x 4096, 64 MiB in RGBA. A sheet is
/// decoded whole while its style is read, on the frame thread, and its icons are cut from it, so
/// its pixels decide the time and memory of that reading; a style of 2 MiB can carry a sheet of
/// 8192 a side in a few hundred kilobytes, which cost 1.5 s of CPU a style. A sheet packs its
/// icons, and what they may take lands in the label atlas, at most 23 pages of 1024 x 1024 a view;
/// the local service's sheet is a strip of 10,368 to 93,312 pixels at the display scales 1 to 3. A
/// sheet with more is not decoded, with one line, and its style has no icons.
inline constexpr std::uint64_t kMaxIconSheetPixels = std::uint64_t{4096} * 4096;

/// What the icon sheets that styles decode at the same time take together, for the process. A
/// sheet reserves its bitmap before it is decoded and gives it back once its icons are cut from
/// it, which is within one decoding; one that finds no room waits for it, so that its style still
/// gets its icons, unless the work of its thread is stopped first. Any thread.
class IconSheetMemory {
public:
    /// The largest bitmap that a sheet may decode to, so that the largest sheet is decoded alone
    /// and the small sheets of real styles side by side.
    static constexpr std::uint64_t kBudget = kMaxIconSheetPixels * 4;
    /// How often a sheet that waits for room looks whether its work has been stopped.
    static constexpr int kStopLookMs = 10;

    /// Bytes held, given back when it goes. Movable, not copyable.
    class Share {
    public:
        Share() = default;
        Share(Share&& other) noexcept;
        Share& operator=(Share&& other) noexcept;
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;
        ~Share();

    private:
        friend class IconSheetMemory;
        Share(IconSheetMemory& memory, std::uint64_t bytes) : _memory(&memory), _bytes(bytes) {}
        void _giveBack();

        IconSheetMemory* _memory = nullptr;
        std::uint64_t _bytes = 0;
    };

    explicit IconSheetMemory(std::uint64_t budget = kBudget) : _budget(budget) {}
    IconSheetMemory(const IconSheetMemory&) = delete;
    IconSheetMemory& operator=(const IconSheetMemory&) = delete;

    /// The one that every style reader of the process decodes its sheets in.
    static IconSheetMemory& process();

    /// Holds `bytes` once they fit beside what is held, waiting for them as long as it takes.
    /// Nothing if they pass the whole budget, or if the work of this thread is stopped
    /// (`base::command::isWorkStopped`) before they fit.
    std::optional<Share> reserve(std::uint64_t bytes);

    std::uint64_t held() const;
    std::uint64_t budget() const { return _budget; }
    /// How many reservations wait for room now.
    std::size_t waiting() const;

private:
    const std::uint64_t _budget;
    mutable std::mutex _mutex;
    std::condition_variable _freed;
    std::uint64_t _held = 0;
    std::size_t _waiting = 0;
};

}  // namespace orvex::geometry::style
