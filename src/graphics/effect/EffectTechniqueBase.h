/*
 * Keeps an indexed list of render passes and spreads operations over them, leaving the drawing
 * itself to a subclass. Additions go to one render pass by index, while removal and clearing visit
 * the whole list. Adding only sets a flag; the sorting happens in `_sortIfNeeded`, which a
 * subclass has to call before it walks the operations. Render passes stay in place once added,
 * which keeps their indices stable.
 */
#pragma once

#include <concepts>
#include <memory>
#include <utility>
#include <vector>

#include "base/object/ObjectBase.h"
#include "graphics/effect/IEffectTechnique.h"
#include "graphics/effect/OperationList.h"

namespace orvex::graphics::effect {

/// The bookkeeping of a technique over one device's kind of render pass. Drawing is the device's.
template <std::derived_from<OperationList> RenderPassType>
class EffectTechniqueBase : public base::object::ObjectBase<IEffectTechnique> {
public:
    // The render passes are shared and may outlive the technique, so their operations are released
    // here and not left to the pointers.
    ~EffectTechniqueBase() override { clearOperations(); }

    /// The position that it gets is its render-pass index.
    void addRenderPass(std::shared_ptr<RenderPassType> renderPass) {
        _renderPasses.push_back(std::move(renderPass));
    }

    /// Throws `std::out_of_range` past the last one.
    const std::shared_ptr<RenderPassType>& getRenderPass(std::uint32_t index) const {
        return _renderPasses.at(index);
    }

    void setRenderer(const IDrawableView* view) final { _view = view; }

    const ScreenTargets& getScreenTargets() const final { return _screenTargets; }
    void addScreenTarget(ScreenTarget target) { _screenTargets.push_back(std::move(target)); }

    /// Both ignore an index past the last render pass.
    void addPass(std::shared_ptr<IEffectPass> pass, std::uint32_t renderPassIndex) override {
        if (renderPassIndex < _renderPasses.size()) {
            _renderPasses[renderPassIndex]->addPass(std::move(pass));
            needSorting();
        }
    }

    void addCommand(std::shared_ptr<IGraphicsCommand> command,
                    std::uint32_t renderPassIndex) override {
        if (renderPassIndex < _renderPasses.size()) {
            _renderPasses[renderPassIndex]->addCommand(std::move(command));
            needSorting();
        }
    }

    // Each render pass releases the pass whether it holds it or not, so with three render passes
    // `release` runs three times. No sorting is needed, since erasing keeps the sequence of the
    // rest.
    void removePass(std::shared_ptr<IEffectPass> pass) final {
        for (const auto& renderPass : _renderPasses) {
            renderPass->removePass(pass);
        }
    }

    void removeCommand(std::shared_ptr<IGraphicsCommand> command) final {
        for (const auto& renderPass : _renderPasses) {
            renderPass->removeCommand(command);
        }
    }

    // The reference points into that render pass's own list, so it must not be kept across a
    // removal or clearing.
    const Passes& getPasses(const std::string& passName) const final {
        for (const auto& renderPass : _renderPasses) {
            if (const Passes& passes = renderPass->getPasses(passName); !passes.empty()) {
                return passes;
            }
        }
        return OperationList::NoPasses();
    }

    void clearOperations() final {
        for (const auto& renderPass : _renderPasses) {
            renderPass->clearOperations();
        }
    }

    const Operations& getOperations(std::uint32_t renderPassIndex) const final {
        return getRenderPass(renderPassIndex)->getOperations();
    }

    std::uint32_t getRenderPassCount() const final {
        return static_cast<std::uint32_t>(_renderPasses.size());
    }

    // The render passes stay, emptied, so the count and the indices are the same afterwards.
    void release() override {
        clearOperations();
        _screenTargets.clear();
        _view = nullptr;
    }

    void needSorting() final { _needsSorting = true; }

    bool setOperationListener(OperationListener) override { return false; }

protected:
    // One flag serves all render passes, so an addition to one sorts the others too; the sort is
    // stable and leaves a list already in order as it was.
    void _sortIfNeeded() {
        if (std::exchange(_needsSorting, false)) {
            for (const auto& renderPass : _renderPasses) {
                renderPass->sortOperations();
            }
        }
    }

    const IDrawableView* _view = nullptr;
    std::vector<std::shared_ptr<RenderPassType>> _renderPasses;

private:
    ScreenTargets _screenTargets;
    bool _needsSorting = false;
};

}  // namespace orvex::graphics::effect
