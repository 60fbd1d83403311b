/*
 * Declares clear and polygon-offset commands that are fixed when they are made and act when
 * `execute` is called. The clear classes share one base that does the work; each adds a
 * constructor for its own values and a way to clone itself.
 */
#pragma once

#include <cstdint>
#include <optional>

#include "graphics/effect/GraphicsCommandBase.h"
#include "image/Color.h"

namespace orvex::graphics::effect {

/// Clears, in the bound target, each buffer that it has a value for.
class ClearCommand : public GraphicsCommandBase {
public:
    // Final, so that derived classes can vary the values but not how the clearing is done.
    std::int32_t execute() final;

protected:
    // An empty member means that its buffer is left alone. Zero could not say this, as it is a
    // valid clear value. Designated initialisers must follow the order of the members.
    struct Values {
        std::optional<image::Color> color{};
        std::optional<float> depth{};
        std::optional<std::uint32_t> stencil{};
    };

    ClearCommand(const IDrawableView& view, std::string name, const Values& values);

    // Being const, it keeps the members set by a constructor, which the clones rely on.
    const Values _values;
};

class ClearColorBufferCommand final : public ClearCommand {
public:
    ClearColorBufferCommand(const IDrawableView& view, image::Color color);
    std::shared_ptr<IObject> memberwiseClone() const override;
};

class ClearDepthBufferCommand final : public ClearCommand {
public:
    ClearDepthBufferCommand(const IDrawableView& view, float depth);
    std::shared_ptr<IObject> memberwiseClone() const override;
};

class ClearStencilBufferCommand final : public ClearCommand {
public:
    ClearStencilBufferCommand(const IDrawableView& view, std::uint32_t stencil);
    std::shared_ptr<IObject> memberwiseClone() const override;
};

class ClearDepthStencilBufferCommand final : public ClearCommand {
public:
    ClearDepthStencilBufferCommand(const IDrawableView& view, float depth, std::uint32_t stencil);
    std::shared_ptr<IObject> memberwiseClone() const override;
};

class ClearAllBufferCommand final : public ClearCommand {
public:
    ClearAllBufferCommand(const IDrawableView& view, image::Color color, float depth,
                          std::uint32_t stencil);
    std::shared_ptr<IObject> memberwiseClone() const override;
};

/// Offsets the depth of all polygons from here on, in later frames too, until the next such
/// command.
class PolygonOffsetCommand final : public GraphicsCommandBase {
public:
    PolygonOffsetCommand(const IDrawableView& view, float factor, float units);
    std::shared_ptr<IObject> memberwiseClone() const override;
    std::int32_t execute() override;

private:
    // In OpenGL ES the factor is multiplied by the polygon's depth slope, while the units add a
    // constant amount.
    float _factor;
    float _units;
};

}  // namespace orvex::graphics::effect
