#pragma once

#include <json/forwards.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/DocumentNames.h"
#include "graphics/GraphicsFwd.h"
#include "graphics/GraphicsTypes.h"
#include "graphics/effect/ClearBufferElements.h"

namespace orvex::content::asset {
class AssetManager;
}

namespace orvex::app::config::builder {

/// Where a technique document states "clear_depth" and "clear_stencil".
enum class ClearValueScope {
    RenderPass,  ///< In each render pass: the techniques of maps.
    Document,    ///< Once, at the top, for all render passes: the techniques of panoramas.
};

/// Fills a technique from its packaged document and from the effect documents that it names.
///
/// The shape of the documents and the numbering of z-orders are the same on every device, and are
/// here. A subclass makes one device's targets, render passes, passes and commands. A builder is
/// used once, on the frame thread.
class TechniqueBuilder {
public:
    using Technique = std::shared_ptr<graphics::effect::IEffectTechnique>;
    using Pass = std::shared_ptr<graphics::effect::IEffectPass>;
    using Command = std::shared_ptr<graphics::effect::IGraphicsCommand>;

    static constexpr const char* kTechniquesFolder = base::names::kTechniquesFolder;
    static constexpr const char* kEffectsFolder = base::names::kEffectsFolder;

    virtual ~TechniqueBuilder() = default;

    /// Null, with the reason logged, if the technique document is missing or malformed or something
    /// that it asks for cannot be made. An effect document that cannot be read is logged and adds
    /// nothing.
    Technique build(const std::string& techniqueName, ClearValueScope scope);

    /// The name of the pass that `entry` describes within the operation of that name.
    static std::string ReadPassName(const Json::Value& entry, const std::string& operationName);

    /// "RRGGBBAA", with or without a "#". Transparent black if absent.
    static image::Color ReadColor(const Json::Value& text);

    /// "clear_color" of `entry`, and "clear_depth" and "clear_stencil" of `depthStencil`. All that
    /// is absent is 0, even the depth.
    static view::ClearBufferElements ReadClearValues(const Json::Value& entry,
                                                     const Json::Value& depthStencil);

protected:
    explicit TechniqueBuilder(content::asset::AssetManager& assets) : _assets(assets) {}

    /// The technique that is being filled.
    virtual Technique _getTechnique() const = 0;

    /// `position` is that of the entry among the document's "render_targets", of whatever type.
    virtual void _addTextureTarget(std::uint32_t position,
                                   const graphics::SamplerType& sampler) = 0;
    virtual void _addRenderPass(std::uint32_t renderTargetIndex,
                                const view::ClearBufferElements& clearValues) = 0;

    /// Either may answer null; the entry then takes no z-order.
    virtual Pass _makePass(const Json::Value& entry, const std::string& operationName,
                           std::uint32_t renderPassIndex) = 0;
    virtual Command _makeCommand(const Json::Value& entry, std::uint32_t renderPassIndex) = 0;

private:
    void _readTargets(const Json::Value& targets);
    void _readRenderPasses(const Json::Value& document, ClearValueScope scope);
    void _readOperation(const Json::Value& operation);
    void _readEffect(const Json::Value& operation);
    void _addCommand(const Json::Value& entry);
    void _addPass(const Json::Value& entry, const std::string& operationName);
    std::int32_t _takeZOrder();

    content::asset::AssetManager& _assets;
    std::uint32_t _renderPassIndex = 0;
    std::int32_t _nextZOrder = 0;
};

}  // namespace orvex::app::config::builder
