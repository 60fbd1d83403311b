#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/container/ByteArray.h"
#include "image/ImageData.h"
#include "image/PictureMemory.h"

namespace orvex::content {

/// A transparent 1 x 1 bitmap, to stand in for an image that could not be had.
std::shared_ptr<image::ImageData> makePlaceholderBitmap(image::PixelFormat format);

/// Describes the encoded image at the array's cursor; nothing if it cannot be decoded or is too
/// large (`image::kMaxBitmapSide`).
std::optional<image::ImageHeader> readImageHeader(const base::container::ByteArray& bytes);

/// What a picture from a map service is for, which bounds how long its side may be.
enum class PictureKind : std::uint8_t {
    RasterTile,       ///< a tile drawn as a picture
    MeshTexture,      ///< the texture of a payload's raster mesh
    ModelTexture,     ///< the texture of a model
    PanoramaTile,     ///< one of the tiles of a panorama's sphere
    PanoramaPicture,  ///< the whole of a panorama, twice as wide as high
    DepthMap,         ///< the distances and normals of a panorama
};

/// The longest side that a picture of each kind may have. A tile, a payload or a model is drawn
/// over at most one tile, which the terrain chooses so that it covers no more than its 512 points
/// of screen: 1,536 pixels on the densest screens, of scale 3. A raster tile's picture is that
/// tile and no more, and a view zooming through levels decodes a few dozen of them a level, so it
/// is held to what it can show. A payload's or a model's texture may be laid over part of the tile
/// only, and may take 2,048, the least side that every GLES 3 device takes. A panorama's tile
/// covers at most a screen as well; its whole picture, twice as wide as high, stands in for the
/// tiles until they come. The local service sends tiles of 256 and panorama tiles of 512, real
/// services 256 to 1,024.
inline constexpr std::uint32_t kMaxRasterTileSide = 1536;
inline constexpr std::uint32_t kMaxMeshTextureSide = 2048;
inline constexpr std::uint32_t kMaxModelTextureSide = 2048;
inline constexpr std::uint32_t kMaxPanoramaTileSide = 2048;
inline constexpr std::uint32_t kMaxPanoramaPictureSide = 4096;
/// A depth map is far coarser than its picture: the local service's is 512 wide.
inline constexpr std::uint32_t kMaxDepthMapSide = 2048;

std::uint32_t largestSideOf(PictureKind kind);

/// The error that refuses the picture of `header` as one of `kind` from its header alone: a side
/// longer than its kind's. Empty where it fits.
std::string sideRefusal(const image::ImageHeader& header, PictureKind kind);

/// As `readImageHeader`, for a picture of `kind`: one that `sideRefusal` refuses is logged so and
/// not described, so that nothing of it is decoded.
std::optional<image::ImageHeader> readPictureHeader(const base::container::ByteArray& bytes,
                                                    PictureKind kind);

/// Reserves among the pictures of the process what the picture of `header` takes: its bitmap, its
/// copy of 16 bits a pixel where it is `packed`, and its texture. Nothing where that passes what
/// the pictures may take together; `budgetRefusal` then says why it is refused.
std::optional<image::PictureMemory::Share> reservePicture(const image::ImageHeader& header,
                                                          bool packed);
/// What `reservePicture` reserves for it.
std::uint64_t pictureBytes(const image::ImageHeader& header, bool packed);
std::string budgetRefusal(const image::ImageHeader& header, PictureKind kind);

/// `bitmap`, which takes `share` with it when it goes.
std::shared_ptr<image::ImageData> keepingShare(std::shared_ptr<image::ImageData> bitmap,
                                               image::PictureMemory::Share share);

/// Decodes the image that `header` describes; null when its data is damaged.
std::shared_ptr<image::ImageData> decodeBitmap(const base::container::ByteArray& bytes,
                                               const image::ImageHeader& header);

/// A copy with 16 bits a pixel: RGB becomes 5-6-5 and RGBA 4-4-4-4. Null for any other format.
std::shared_ptr<image::ImageData> packBitmap(const image::ImageData& bitmap);

}  // namespace orvex::content
