/*
 * Fills a technique from its document in one pass: texture targets first, then the render passes
 * in document order, each followed by its operations, which add commands directly or pull in an
 * effect document. The subclass makes the device's objects, while this code decides their order
 * and hands them to the technique that the subclass keeps. The render pass index and the next
 * z-order carry over from step to step and the index is not set back, so a builder serves one
 * `build` only.
 */
#include "app/config/builder/TechniqueBuilder.h"

#include <json/value.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <new>
#include <optional>

#include "app/config/builder/Documents.h"
#include "app/config/builder/RenderingWords.h"
#include "common/Log.h"
#include "common/StringUtils.h"
#include "content/asset/AssetManager.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/effect/IEffectTechnique.h"

namespace orvex::app::config::builder {

namespace {

/// The z-order with which every render pass begins.
constexpr std::int32_t kFirstZOrder = 10;

// A missing "type" reads as empty text and so matches none of the words asked for; an entry that
// is not an object throws, which `build` catches.
bool HasType(const Json::Value& entry, const char* type) {
    return entry["type"].asString() == type;
}

graphics::SamplerType ReadSampler(const Json::Value& target) {
    return {RenderingWords::GetSamplerFilterType(target["minFilter"].asString()),
            RenderingWords::GetSamplerFilterType(target["magFilter"].asString()),
            RenderingWords::GetSamplerWrapType(target["wrapS"].asString()),
            RenderingWords::GetSamplerWrapType(target["wrapT"].asString())};
}

}  // namespace

TechniqueBuilder::Technique TechniqueBuilder::build(const std::string& techniqueName,
                                                    ClearValueScope scope) {
    const std::string path = kTechniquesFolder + techniqueName;
    const auto document = ReadDocument(_assets, path);
    if (!document) {
        return nullptr;
    }
    try {
        // Targets come before render passes because a render pass refers to its target by number.
        _readTargets((*document)["render_targets"]);
        _readRenderPasses(*document, scope);
    } catch (const std::bad_alloc&) {
        throw;  // Nothing is wrong with the document, which is read again once memory is back.
    } catch (const std::exception& error) {
        // A value of the wrong kind, or a program or target that the device refuses.
        LogUnusable(path, error.what());
        // The technique may be half filled by now, so it is not handed out.
        return nullptr;
    }
    return _getTechnique();
}

std::string TechniqueBuilder::ReadPassName(const Json::Value& entry,
                                           const std::string& operationName) {
    // Operation "water" with suffix "blur" gives "water_blur"; without a suffix it stays "water".
    const std::string suffix = entry["suffix_name"].asString();
    return suffix.empty() ? operationName : operationName + "_" + suffix;
}

image::Color TechniqueBuilder::ReadColor(const Json::Value& text) {
    return image::Color(common::StringUtils::ToHexaUInt(text.asString()));
}

view::ClearBufferElements TechniqueBuilder::ReadClearValues(const Json::Value& entry,
                                                            const Json::Value& depthStencil) {
    view::ClearBufferElements values;
    values.setColor(ReadColor(entry["clear_color"]));
    values.depth = depthStencil["clear_depth"].asFloat();
    values.stencil = depthStencil["clear_stencil"].asFloat();
    return values;
}

void TechniqueBuilder::_readTargets(const Json::Value& targets) {
    std::uint32_t position = 0;
    for (const Json::Value& target : targets) {
        if (HasType(target, "texture")) {
            _addTextureTarget(position, ReadSampler(target));
        }
        // Counts entries of other types too: with textures at the first and third place, the
        // subclass gets positions 0 and 2.
        ++position;
    }
}

void TechniqueBuilder::_readRenderPasses(const Json::Value& document, ClearValueScope scope) {
    for (const Json::Value& renderPass : document["render_pass"]) {
        // The scope moves only the depth and stencil values; the clear colour comes from the
        // render pass either way.
        const Json::Value& depthStencil =
            scope == ClearValueScope::Document ? document : renderPass;
        _addRenderPass(static_cast<std::uint32_t>(renderPass["render_target"].asInt()),
                       ReadClearValues(renderPass, depthStencil));
        // Numbering starts afresh here, so z-orders compare only within one render pass.
        _nextZOrder = kFirstZOrder;
        for (const Json::Value& operation : renderPass["operations"]) {
            _readOperation(operation);
        }
        // Moves on only after the operations, which are filed under the index of their own render
        // pass.
        ++_renderPassIndex;
    }
}

void TechniqueBuilder::_readOperation(const Json::Value& operation) {
    if (HasType(operation, "command")) {
        _addCommand(operation);
    } else if (HasType(operation, "effect")) {
        _readEffect(operation);
    }
}

// With the next z-order at 12, an operation that states 5 begins at 12, and one that states 20
// begins at 20. The raised bound stays even if the effect document cannot be read.
void TechniqueBuilder::_readEffect(const Json::Value& operation) {
    // Only a lower bound, so that operations always run in the order of the document.
    _nextZOrder = std::max(_nextZOrder, operation["z_order"].asInt());

    const auto effect =
        ReadDocument(_assets, kEffectsFolder + operation["effect"].asString() + "/effect");
    if (!effect) {
        return;
    }
    for (const Json::Value& entry : *effect) {
        if (HasType(entry, "command")) {
            _addCommand(entry);
        } else {
            // Any entry that is not a command counts as a pass, even one without a "type".
            _addPass(entry, operation["name"].asString());
        }
    }
}

void TechniqueBuilder::_addCommand(const Json::Value& entry) {
    if (const Command command = _makeCommand(entry, _renderPassIndex)) {
        command->setZOrder(_takeZOrder());
        _getTechnique()->addCommand(command, _renderPassIndex);
    }
}

void TechniqueBuilder::_addPass(const Json::Value& entry, const std::string& operationName) {
    if (const Pass pass = _makePass(entry, operationName, _renderPassIndex)) {
        pass->setZOrder(_takeZOrder());
        _getTechnique()->addPass(pass, _renderPassIndex);
    }
}

std::int32_t TechniqueBuilder::_takeZOrder() {
    // Stops at the largest value instead of overflowing; later entries of the render pass then
    // share that z-order.
    return _nextZOrder < std::numeric_limits<std::int32_t>::max() ? _nextZOrder++ : _nextZOrder;
}

}  // namespace orvex::app::config::builder
