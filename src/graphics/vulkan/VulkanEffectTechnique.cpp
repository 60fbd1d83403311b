/*
 * Records a view's frame into the command buffer that the drawing manager has opened. `render`
 * walks the render passes in the order they were added: it sorts their operations if needed,
 * prepares them, writes descriptor sets, then begins the pass and runs commands and effect passes,
 * each effect pass in a subpass of its own. `renderEmpty` goes through the same render passes with
 * nothing but a clear. The clear commands clip themselves to the frame buffer of the pass being
 * recorded, which the technique keeps in `_currentFramebuffer` for just that time, and the polygon
 * offset command changes a pipeline's depth bias instead of recording anything.
 */
#include "graphics/vulkan/VulkanEffectTechnique.h"

#include <algorithm>
#include <stdexcept>

#include "graphics/IDrawableView.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/vulkan/VulkanDrawingManager.h"
#include "graphics/vulkan/VulkanGraphicsDevice.h"
#include "graphics/vulkan/VulkanPipeline.h"
#include "graphics/vulkan/VulkanTexture.h"

namespace orvex::graphics::effect {

namespace {

// Gives null when the view's device is not a Vulkan one; `VulkanClearCommandBase::execute` tests
// for that.
VulkanGraphicsDevice* VulkanDeviceOf(const IDrawableView& view) {
    return dynamic_cast<VulkanGraphicsDevice*>(view.getGraphicsDevice());
}

// Works in 64 bits because an offset plus an extent can exceed 32. For example, x from -10 with
// width 100 against x from 0 with width 80 gives left 0, right min(90, 80) = 80 and so width 80.
VkRect2D Intersect(const VkRect2D& a, const VkRect2D& b) {
    const std::int64_t left = std::max<std::int64_t>(a.offset.x, b.offset.x);
    const std::int64_t top = std::max<std::int64_t>(a.offset.y, b.offset.y);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{a.offset.x} + a.extent.width,
                                                      std::int64_t{b.offset.x} + b.extent.width);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{a.offset.y} + a.extent.height,
                                                       std::int64_t{b.offset.y} + b.extent.height);
    // Without this test, rectangles that do not meet would give a negative difference, and -5 cast
    // to unsigned would be a width of 4294967291. Callers recognise the empty result by its zero
    // extent.
    if (right <= left || bottom <= top) {
        return {{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top)}, {0, 0}};
    }
    return {{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top)},
            {static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top)}};
}

}  // namespace

VulkanEffectTechnique::VulkanEffectTechnique(VulkanGraphicsDevice* device) : _device(device) {}

VulkanEffectTechnique::~VulkanEffectTechnique() {
    release();
}

// Always an empty set. It is static because the caller receives a reference that has to outlive
// the call.
const ScreenTargets& VulkanEffectTechnique::getScreenTargets() const {
    static const ScreenTargets kNone;
    return kNone;
}

// The position in the list matters twice: it is the `renderPassIndex` that `addPass` and
// `addCommand` take, and it is the order in which the passes are recorded.
void VulkanEffectTechnique::addRenderPass(std::shared_ptr<VulkanRenderPass> renderPass) {
    _renderPasses.push_back(std::move(renderPass));
}

// Covers only the render passes added so far, so they all have to be added first, and the targets
// they draw to must exist by then.
void VulkanEffectTechnique::initializeEffectTechnique() {
    for (const auto& renderPass : _renderPasses) {
        renderPass->createFrameBuffers();
    }
}

// Takes the clear colour from the first render pass that draws to the swap chain, which is target
// index 0, and stops there. The command is kept apart from the operations and runs only in
// `renderEmpty`. If no pass draws to index 0, an earlier command stays as it is.
void VulkanEffectTechnique::addClearCommand(const IDrawableView& view) {
    for (const auto& renderPass : _renderPasses) {
        if (renderPass->getRenderTargetIndex() != 0) {
            continue;
        }
        const VkClearColorValue color = renderPass->getClearValues()[0].color;
        _clearCommand = std::make_shared<VulkanClearColorBufferCommand>(
            view, 0,
            image::Color(color.float32[0], color.float32[1], color.float32[2], color.float32[3]));
        return;
    }
}

// The render pass must already have been added: `at` throws for an unknown index. A sort is asked
// for because the new pass may belong before others, and a pass's place decides which subpass and
// pipeline it gets.
void VulkanEffectTechnique::addPass(std::shared_ptr<IEffectPass> pass,
                                    std::uint32_t renderPassIndex) {
    _renderPasses.at(renderPassIndex)->addPass(std::move(pass));
    needSorting();
}

void VulkanEffectTechnique::addCommand(std::shared_ptr<IGraphicsCommand> command,
                                       std::uint32_t renderPassIndex) {
    _renderPasses.at(renderPassIndex)->addCommand(std::move(command));
    needSorting();
}

// The caller does not say which render pass holds the effect pass, so each one is asked to drop
// it.
void VulkanEffectTechnique::removePass(std::shared_ptr<IEffectPass> pass) {
    for (const auto& renderPass : _renderPasses) {
        renderPass->removePass(pass);
    }
}

void VulkanEffectTechnique::removeCommand(std::shared_ptr<IGraphicsCommand> command) {
    for (const auto& renderPass : _renderPasses) {
        renderPass->removeCommand(command);
    }
}

// Returns the matches of the first render pass that has any, without merging those of later ones.
// The fallback is a member, so the returned reference stays valid after the call.
const IEffectTechnique::Passes& VulkanEffectTechnique::getPasses(
    const std::string& passName) const {
    for (const auto& renderPass : _renderPasses) {
        const Passes& passes = renderPass->getPasses(passName);
        if (!passes.empty()) {
            return passes;
        }
    }
    return _noPasses;
}

void VulkanEffectTechnique::clearOperations() {
    for (const auto& renderPass : _renderPasses) {
        renderPass->clearOperations();
    }
}

const IEffectTechnique::Operations& VulkanEffectTechnique::getOperations(
    std::uint32_t renderPassIndex) const {
    return _renderPasses.at(renderPassIndex)->getOperations();
}

const std::shared_ptr<VulkanRenderPass>& VulkanEffectTechnique::getRenderPass(
    std::uint32_t index) const {
    return _renderPasses.at(index);
}

// Targets with a single image have one frame buffer, whichever chain image is current. With chain
// image 2, a target count of 1 gives frame buffer 0 and a count of 3 gives 2.
std::uint32_t VulkanEffectTechnique::_framebufferIndex(const VulkanRenderPass& renderPass,
                                                       std::uint32_t image) const {
    const VulkanDrawingManager* drawing = _device->getDrawingManager();
    return drawing->getRenderTargetCount(_view, renderPass.getRenderTargetIndex()) == 1 ? 0 : image;
}

// Offset and size are each clamped to the view size on their own, so together they can still reach
// too far, and the intersection cuts that off. In a view and frame buffer 800 wide, x 700 with
// width 300 passes the clamp unchanged and comes out as width 100. Vulkan requires the render area
// to lie inside the frame buffer.
VkRect2D VulkanEffectTechnique::RenderArea(std::uint32_t width, std::uint32_t height, int x, int y,
                                           int areaWidth, int areaHeight, VkExtent2D framebuffer) {
    const auto clamp = [](int value, std::uint32_t limit) {
        return static_cast<std::uint32_t>(
            std::clamp<std::int64_t>(value, 0, static_cast<std::int64_t>(limit)));
    };
    const VkRect2D area{
        {static_cast<std::int32_t>(clamp(x, width)), static_cast<std::int32_t>(clamp(y, height))},
        {clamp(areaWidth, width), clamp(areaHeight, height)}};
    return Intersect(area, {{0, 0}, framebuffer});
}

// The frame buffer's own extent is the last limit, since a render pass may draw to a target
// smaller than the view.
VkRect2D VulkanEffectTechnique::_renderArea(std::uint32_t framebuffer,
                                            const VulkanRenderPass& renderPass) const {
    const base::toolkit::SizeU size = _device->getViewSize();
    const base::toolkit::RectangleI viewport = _view->getViewportRectangle();
    return RenderArea(size.width, size.height, viewport.x, viewport.y, viewport.width,
                      viewport.height, renderPass.getFramebufferExtent(framebuffer));
}

// With no render pass to do it, the chain image would never reach the layout that presentation
// requires, so a barrier moves it there. Starting from `UNDEFINED` is valid for any current layout
// but lets the driver discard the contents, so the picture is not defined.
void VulkanEffectTechnique::_layoutChangeOnly(VkCommandBuffer commandBuffer, std::uint32_t image) {
    const auto& targets = _device->getDrawingManager()->getRenderTargets(_view, 0);
    const auto colour = targets.at(image)->getColorImage();
    const VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    _device->setImageLayout(commandBuffer, colour->getImage(), VK_IMAGE_ASPECT_COLOR_BIT,
                            VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, range,
                            VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT);
}

// Returns without recording when no view is set or no frame is open. The parameter is ignored.
// While a render pass is open, a counter of effect passes serves as both subpass and pipeline
// index, so the sorted order of the operations has to match the order of the render pass's
// subpasses.
void VulkanEffectTechnique::render(bool) {
    // Frames are recorded only between a frame driver's begin and end.
    VulkanDrawingManager* drawing = _device->getDrawingManager();
    if (!drawing || !_view || drawing->getCurrentCommandBuffer() == VK_NULL_HANDLE) {
        return;
    }
    const std::uint32_t image = drawing->getCurrentSwapchainIndex();
    const VkCommandBuffer commandBuffer = drawing->getCurrentCommandBuffer();
    if (_renderPasses.empty()) {
        _layoutChangeOnly(commandBuffer, image);
        return;
    }
    // Sorting has to precede everything else, because the place of an effect pass in the sorted
    // list selects its pipeline below. The flag keeps later frames from sorting an unchanged list.
    if (_sortingNeeded) {
        _sortingNeeded = false;
        for (const auto& renderPass : _renderPasses) {
            renderPass->sortOperations();
        }
    }
    for (const auto& renderPass : _renderPasses) {
        const std::uint32_t framebuffer = _framebufferIndex(*renderPass, image);
        const VkRect2D area = _renderArea(framebuffer, *renderPass);
        // All preparation ends before the render pass begins, and the descriptor sets are written
        // once after it. A set that is rewritten after it was bound would normally invalidate the
        // command buffer.
        for (const auto& operation : renderPass->getOperations()) {
            if (operation->getRenderableCount() > 0) {
                operation->prepareExecute();
            }
        }
        renderPass->executeUpdateDescriptorSets();

        // A local copy, because `pClearValues` points into it until `vkCmdBeginRenderPass` has
        // returned.
        const std::array<VkClearValue, 2> clears = renderPass->getClearValues();
        VkRenderPassBeginInfo begin{};
        begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
        begin.renderPass = renderPass->getRenderPass();
        begin.framebuffer = renderPass->getFramebuffer(framebuffer);
        begin.renderArea = area;
        begin.clearValueCount = static_cast<std::uint32_t>(clears.size());
        begin.pClearValues = clears.data();
        vkCmdBeginRenderPass(commandBuffer, &begin, VK_SUBPASS_CONTENTS_INLINE);
        // Set before any operation runs, so that commands executed inside the pass can be kept
        // within this frame buffer; it is emptied again once the pass has ended.
        _currentFramebuffer = {{0, 0}, renderPass->getFramebufferExtent(framebuffer)};

        std::size_t subpass = 0;
        for (const auto& operation : renderPass->getOperations()) {
            // A command uses up no subpass. It runs in the one that is open: sorted between two
            // effect passes, it still belongs to the subpass of the first.
            if (operation->isCommand()) {
                operation->execute();
                continue;
            }
            // The first effect pass uses the subpass that the render pass began with; each later
            // one moves on by one before it draws.
            if (subpass > 0) {
                vkCmdNextSubpass(commandBuffer, VK_SUBPASS_CONTENTS_INLINE);
            }
            // An effect pass with nothing to draw skips its pipeline but still counts as a
            // subpass. Otherwise the passes after it would be drawn with the wrong pipeline.
            if (operation->getRenderableCount() > 0) {
                const auto& pipeline = renderPass->getPipeline(subpass);
                vkCmdBindPipeline(commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS,
                                  pipeline->getPipeline());
                // The sets are chosen by chain image, not by frame buffer index, which can be 0
                // for every image. Each map key is the set number that the pipeline layout
                // expects.
                for (const auto& [set, descriptor] :
                     pipeline->getFrameConstDescriptorSetMap(image)) {
                    vkCmdBindDescriptorSets(commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS,
                                            pipeline->getPipelineLayout(), set, 1, &descriptor, 0,
                                            nullptr);
                }
                // The negative height turns the y axis so that +1 in clip space is at the top, as
                // in OpenGL. For an area at 0,0 of 800x600 the viewport starts at y 600 with
                // height -600: clip y -1 lands on row 600 and +1 on row 0. Without it the picture
                // would be upside down.
                const VkViewport viewport{static_cast<float>(area.offset.x),
                                          static_cast<float>(area.offset.y + area.extent.height),
                                          static_cast<float>(area.extent.width),
                                          -static_cast<float>(area.extent.height),
                                          0.0f,
                                          1.0f};
                vkCmdSetViewport(commandBuffer, 0, 1, &viewport);
                vkCmdSetScissor(commandBuffer, 0, 1, &area);
                // Read from the pipeline at each draw, so a `VulkanPolygonOffsetCommand` that runs
                // earlier in the list already applies to this one. The 0.0 in the middle switches
                // clamping of the bias off.
                vkCmdSetDepthBias(commandBuffer, pipeline->getDepthBiasConstantFactor(), 0.0f,
                                  pipeline->getDepthBiasSlopeFactor());
                operation->execute();
            }
            ++subpass;
        }
        // A render pass ends only in its last subpass.
        for (std::size_t next = std::max<std::size_t>(subpass, 1);
             next < renderPass->getSubpassCount(); ++next) {
            // With three subpasses and one effect pass this runs twice. With no effect pass it
            // also runs twice, because beginning the render pass has already opened subpass 0;
            // that is why the count starts at 1 at least.
            vkCmdNextSubpass(commandBuffer, VK_SUBPASS_CONTENTS_INLINE);
        }
        vkCmdEndRenderPass(commandBuffer);
        _currentFramebuffer = {};
    }
}

// Goes through the render passes without their operations, so attachments still get the load,
// store and layout changes that each pass defines. Sorting, preparation and descriptor writes are
// left out because nothing is drawn.
void VulkanEffectTechnique::renderEmpty(bool) {
    // Frames are recorded only between a frame driver's begin and end.
    VulkanDrawingManager* drawing = _device->getDrawingManager();
    if (!drawing || !_view || drawing->getCurrentCommandBuffer() == VK_NULL_HANDLE) {
        return;
    }
    const std::uint32_t image = drawing->getCurrentSwapchainIndex();
    const VkCommandBuffer commandBuffer = drawing->getCurrentCommandBuffer();
    if (_renderPasses.empty()) {
        _layoutChangeOnly(commandBuffer, image);
        return;
    }
    for (const auto& renderPass : _renderPasses) {
        const std::uint32_t framebuffer = _framebufferIndex(*renderPass, image);
        const std::array<VkClearValue, 2> clears = renderPass->getClearValues();
        VkRenderPassBeginInfo begin{};
        begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
        begin.renderPass = renderPass->getRenderPass();
        begin.framebuffer = renderPass->getFramebuffer(framebuffer);
        begin.renderArea = _renderArea(framebuffer, *renderPass);
        begin.clearValueCount = static_cast<std::uint32_t>(clears.size());
        begin.pClearValues = clears.data();
        vkCmdBeginRenderPass(commandBuffer, &begin, VK_SUBPASS_CONTENTS_INLINE);
        _currentFramebuffer = {{0, 0}, renderPass->getFramebufferExtent(framebuffer)};
        // Runs inside each open render pass, after `_currentFramebuffer` is set, because the clear
        // is clipped to that rectangle.
        if (_clearCommand) {
            _clearCommand->execute();
        }
        // Vulkan lets a render pass end only in its last subpass, so the ones without content
        // still have to be stepped through.
        for (std::size_t next = 1; next < renderPass->getSubpassCount(); ++next) {
            vkCmdNextSubpass(commandBuffer, VK_SUBPASS_CONTENTS_INLINE);
        }
        vkCmdEndRenderPass(commandBuffer);
        _currentFramebuffer = {};
    }
}

// Operations and frame buffers go while the render passes that hold them are still listed.
// Clearing `_view` makes a later `render` return early, and a second call, such as the
// destructor's, finds an empty list.
void VulkanEffectTechnique::release() {
    clearOperations();
    for (const auto& renderPass : _renderPasses) {
        renderPass->destroyFrameBuffers();
    }
    _view = nullptr;
    _renderPasses.clear();
    _clearCommand.reset();
}

// Frame buffers refer to the image views of the render targets, so they have to go before those
// targets are rebuilt. The render passes and their operations stay.
void VulkanEffectTechnique::removeAllFrameBuffers() {
    for (const auto& renderPass : _renderPasses) {
        renderPass->destroyFrameBuffers();
    }
}

// The counterpart of `removeAllFrameBuffers`, for when the new targets exist. It does not destroy
// earlier frame buffers itself.
void VulkanEffectTechnique::recreateAllFrameBuffers() {
    for (const auto& renderPass : _renderPasses) {
        renderPass->createFrameBuffers();
    }
}

// Only the layer range is fixed here. The rectangle is worked out on each execution, because the
// viewport and the frame buffer can differ from one to the next.
VulkanClearCommandBase::VulkanClearCommandBase(const IDrawableView& view, std::string name,
                                               VkClearAttachment clear)
    : GraphicsCommandBase(view, std::move(name)), _device(VulkanDeviceOf(view)), _clear(clear) {
    _rect.baseArrayLayer = 0;
    _rect.layerCount = 1;
}

// Has to run inside a render pass, since `vkCmdClearAttachments` is valid only there. It clears
// just the part of the viewport that lies in the current frame buffer, and returns 0 whether or
// not it recorded anything.
std::int32_t VulkanClearCommandBase::execute() {
    if (!_device || !_device->getDrawingManager()) {
        return 0;
    }
    const VkCommandBuffer commandBuffer = _device->getDrawingManager()->getCurrentCommandBuffer();
    const base::toolkit::RectangleI viewport = _view.getViewportRectangle();
    // The position may be negative, and the intersection trims it. A negative size is raised to 0
    // first, because the unsigned cast would turn it into a huge one.
    const VkRect2D wanted{{viewport.x, viewport.y},
                          {static_cast<std::uint32_t>(std::max(viewport.width, 0)),
                           static_cast<std::uint32_t>(std::max(viewport.height, 0))}};
    // A clear may not leave the frame buffer of the render pass it is recorded in.
    const auto* technique =
        dynamic_cast<const VulkanEffectTechnique*>(_view.getEffectTechnique().get());
    // A view whose technique is not a Vulkan one offers no rectangle to clip to, so the viewport
    // is then used as it is.
    _rect.rect = technique ? Intersect(wanted, technique->getCurrentFramebufferRect()) : wanted;
    // Vulkan does not allow a clear rectangle without width or height, so a viewport wholly
    // outside the frame buffer records nothing.
    if (_rect.rect.extent.width == 0 || _rect.rect.extent.height == 0) {
        return 0;
    }
    vkCmdClearAttachments(commandBuffer, 1, &_clear, 1, &_rect);
    return 0;
}

// `attachment` counts among the colour attachments of the current subpass. Index and colour are
// also kept as members, from which `memberwiseClone` builds the copy.
VulkanClearColorBufferCommand::VulkanClearColorBufferCommand(const IDrawableView& view,
                                                             std::uint32_t attachment,
                                                             image::Color color)
    : VulkanClearCommandBase(
          view, "clear_color",
          {VK_IMAGE_ASPECT_COLOR_BIT,
           attachment,
           {.color = {{color.getNRed(), color.getNGreen(), color.getNBlue(), color.getNAlpha()}}}}),
      _attachment(attachment),
      _color(color) {}

// Builds a fresh command from the stored arguments, so the device is looked up again. The copy
// refers to the same view, which has to outlive both.
std::shared_ptr<base::object::IObject> VulkanClearColorBufferCommand::memberwiseClone() const {
    return std::make_shared<VulkanClearColorBufferCommand>(_view, _attachment, _color);
}

// The aspect mask limits the clear to depth, so the stencil value of 0 is not applied. The
// attachment index counts only for colour clears and is 0 here as a filler.
VulkanClearDepthBufferCommand::VulkanClearDepthBufferCommand(const IDrawableView& view, float depth)
    : VulkanClearCommandBase(view, "clear_depth",
                             {VK_IMAGE_ASPECT_DEPTH_BIT, 0, {.depthStencil = {depth, 0}}}),
      _depth(depth) {}

std::shared_ptr<base::object::IObject> VulkanClearDepthBufferCommand::memberwiseClone() const {
    return std::make_shared<VulkanClearDepthBufferCommand>(_view, _depth);
}

// The reverse of the depth clear: the 0.0 depth is not applied, because only the stencil aspect is
// named.
VulkanClearStencilBufferCommand::VulkanClearStencilBufferCommand(const IDrawableView& view,
                                                                 std::uint32_t stencil)
    : VulkanClearCommandBase(view, "clear_stencil",
                             {VK_IMAGE_ASPECT_STENCIL_BIT, 0, {.depthStencil = {0.0f, stencil}}}),
      _stencil(stencil) {}

std::shared_ptr<base::object::IObject> VulkanClearStencilBufferCommand::memberwiseClone() const {
    return std::make_shared<VulkanClearStencilBufferCommand>(_view, _stencil);
}

// Naming both aspects clears depth and stencil with one recorded command instead of two.
VulkanClearDepthStencilBufferCommand::VulkanClearDepthStencilBufferCommand(
    const IDrawableView& view, float depth, std::uint32_t stencil)
    : VulkanClearCommandBase(view, "clear_depth_stencil",
                             {VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT,
                              0,
                              {.depthStencil = {depth, stencil}}}),
      _depth(depth),
      _stencil(stencil) {}

std::shared_ptr<base::object::IObject> VulkanClearDepthStencilBufferCommand::memberwiseClone()
    const {
    return std::make_shared<VulkanClearDepthStencilBufferCommand>(_view, _depth, _stencil);
}

VulkanPolygonOffsetCommand::VulkanPolygonOffsetCommand(const IDrawableView& view, float slopeFactor,
                                                       float constantFactor,
                                                       std::uint32_t renderPassIndex,
                                                       std::uint32_t pipelineIndex)
    : GraphicsCommandBase(view, "polygon_offset"),
      _slopeFactor(slopeFactor),
      _constantFactor(constantFactor),
      _renderPassIndex(renderPassIndex),
      _pipelineIndex(pipelineIndex) {}

// Records nothing itself: the factors are stored in the pipeline, and `render` reads them when it
// next draws with it. They therefore stay in force for later frames until another call changes
// them. `_pipelineIndex` is the subpass number of the effect pass concerned. An unknown render
// pass index throws, while a technique of another kind is skipped.
std::int32_t VulkanPolygonOffsetCommand::execute() {
    auto* technique = dynamic_cast<VulkanEffectTechnique*>(_view.getEffectTechnique().get());
    if (!technique) {
        return 0;
    }
    technique->getRenderPass(_renderPassIndex)
        ->getPipeline(_pipelineIndex)
        ->setDepthBiasFactors(_slopeFactor, _constantFactor);
    return 0;
}

std::shared_ptr<base::object::IObject> VulkanPolygonOffsetCommand::memberwiseClone() const {
    return std::make_shared<VulkanPolygonOffsetCommand>(_view, _slopeFactor, _constantFactor,
                                                        _renderPassIndex, _pipelineIndex);
}

}  // namespace orvex::graphics::effect
