#pragma once

#include <ft2build.h>
#include FT_SYSTEM_H

#include <atomic>
#include <cstddef>

#include "image/ImageDecoder.h"

namespace orvex::geometry::font {

/// The memory of one FreeType library, which refuses any block larger than `kMaxBlock`. A font's
/// bytes can claim a table, a picture or a bitmap of gigabytes; asked for one, FreeType fails the
/// face or the glyph that needed it, as it does one that is damaged. Used from any thread. It must
/// outlive its library.
class FtMemory {
public:
    /// The largest block that a font may need, 256 MiB: the bitmap of a colour glyph with the
    /// largest side that an image may have, in pixels of 4 bytes. Nothing else that FreeType keeps
    /// comes near it. It reads a face's tables where they lie in the font's bytes, and unpacks a
    /// compressed font into one block only as large as the font that it makes: tens of megabytes
    /// for the largest fonts of all.
    static constexpr std::size_t kMaxBlock =
        std::size_t{image::kMaxBitmapSide} * image::kMaxBitmapSide * 4;

    FtMemory();
    FtMemory(const FtMemory&) = delete;
    FtMemory& operator=(const FtMemory&) = delete;

    /// For `FT_New_Library`.
    FT_Memory handle() { return &_record; }

    /// The largest block that FreeType has been given, in bytes.
    std::size_t largestBlock() const { return _largest.load(std::memory_order_relaxed); }

private:
    static void* _allocate(FT_Memory memory, long size);
    static void _free(FT_Memory memory, void* block);
    static void* _reallocate(FT_Memory memory, long currentSize, long newSize, void* block);

    /// Whether `size` may be given, which it then counts.
    bool _admit(long size);

    FT_MemoryRec_ _record;
    std::atomic<std::size_t> _largest{0};
};

}  // namespace orvex::geometry::font
