#pragma once

#include <orvex/platform/Layer.h>

#include <cstdint>
#include <memory>

#include "base/toolkit/Size.h"

namespace orvex::platform {

class GLContext;
class GLFrameBuffer;

/// A layer that is drawn with OpenGL ES. Its picture is a texture, which a window can show.
class GLLayer final : public Layer {
public:
    ~GLLayer() override;

    /// Gives the picture `size` and returns its texture, for a frame buffer to draw into, so that
    /// `present` then has nothing to copy. Its pixels are undefined until the next `present`. Zero
    /// where the driver can't make a texture of that size. The context is current, and is the same
    /// at every call.
    std::uint32_t makePicture(const std::shared_ptr<GLContext>& context,
                              const base::toolkit::SizeU& size);

    /// Takes the frame buffer's colours as the picture: those that it drew into the picture itself
    /// as they are, once the GPU has finished them, those of any other frame buffer by a copy,
    /// without their leaving the GPU. The context is current, and is the same at every call. Its
    /// bindings stay as they are.
    void present(const std::shared_ptr<GLContext>& context, const GLFrameBuffer& frameBuffer);

    /// Takes a copy of a texture of the same share group whose first row is the top of the picture,
    /// as the GPU layer of the Metal device draws them. The context is current, and is the same at
    /// every call.
    void presentTopDown(const std::shared_ptr<GLContext>& context, std::uint32_t texture,
                        const base::toolkit::SizeU& size);

    /// Binds the picture in the current context, which is of the same share group, and has the GPU
    /// finish it before it is read.
    void bindPicture() const;

    /// Blocks until the GPU has finished the last picture.
    void waitForPicture() const;

    ImagePtr snapshot() const override;

private:
    void _adopt(const std::shared_ptr<GLContext>& context);
    void _replaceFence(void* fence);

    std::shared_ptr<GLContext> _context;
    std::uint32_t _texture = 0;
    base::toolkit::SizeU _size;
    void* _fence = nullptr;
};

}  // namespace orvex::platform
