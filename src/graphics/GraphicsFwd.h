#pragma once

/// Declarations of the graphics classes, for headers that only pass them around.
namespace orvex::graphics {

class IDrawableView;

namespace buffer {
class IIndexBuffer;
class IRenderBuffer;
class ISharedMeshBuffers;
class IVertexBuffer;
class SharedMeshRange;
class VertexComponent;
struct VertexAttribute;
}  // namespace buffer

namespace device {
class IGraphicsDevice;
class IRenderingContext;
class IRenderTarget;
struct GraphicsDeviceInfo;
}  // namespace device

namespace effect {
class EffectParameter;
class IEffectPass;
class IEffectTechnique;
class IGraphicsCommand;
class ShaderProgram;
}  // namespace effect

namespace material {
class IMaterial;
}

namespace renderable {
class IMeshSource;
class IRenderable;
}  // namespace renderable

namespace texture {
class ITexture;
}

}  // namespace orvex::graphics
