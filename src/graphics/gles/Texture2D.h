#pragma once

#include <memory>

#include "base/object/ObjectBase.h"
#include "graphics/GraphicsFwd.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/texture/ITexture.h"
#include "image/PictureMemory.h"
#include "image/PixelFormat.h"

namespace orvex::graphics::texture {

/// Owns one GL texture of a fixed size and format, and counts its bytes in the memory of its kind,
/// among the pictures of the process unless it is given another.
class Texture2D final : public base::object::ObjectBase<ITexture> {
public:
    Texture2D(std::shared_ptr<device::IRenderingContext> context, int width, int height,
              image::PixelFormat format, const SamplerType& sampler = {},
              base::concurrency::MemoryBudget* memory = nullptr);
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;
    ~Texture2D() override;

    void upload(const std::shared_ptr<image::ImageData>& image) override;
    void uploadPartially(const std::shared_ptr<image::ImageData>& image, int x, int y) override;
    std::uint32_t getHandle() const override { return _handle; }
    std::uint32_t getWidth() const override { return _width; }
    std::uint32_t getHeight() const override { return _height; }
    void setUseMipmap(bool useMipmap) override { _useMipmap = useMipmap; }
    bool getUseMipmap() const override { return _useMipmap; }
    image::PixelFormat getPixelFormat() const { return _format; }

private:
    void _write(const image::ImageData& image, int x, int y);

    std::shared_ptr<device::IRenderingContext> _context;
    std::uint32_t _handle;
    std::uint32_t _width;
    std::uint32_t _height;
    image::PixelFormat _format;
    bool _useMipmap;
    image::PictureMemory::Share _memory;
};

}  // namespace orvex::graphics::texture
