/*
 * Feeds a shader program its uniforms, textures and vertex inputs and issues the draws.
 * Construction uploads what the view alone decides and lists the remaining parameters with their
 * source; each `draw` then walks that list, binds the vertex inputs and draws the whole renderable
 * or just the parts in view. Uploads go to the program in use, so `use` must come before `draw`
 * whenever another program was bound in between. Vertex arrays are remembered in the renderable
 * and matrix products in the context's cache, which both outlast the binding.
 */
#include "graphics/gles/ProgramBinding.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/Log.h"
#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/buffer/IVertexBuffer.h"
#include "graphics/device/IGraphicsDevice.h"
#include "graphics/gles/RenderingContextGLES2.h"
#include "graphics/gles/ShaderProgram.h"
#include "graphics/renderable/DrawParts.h"
#include "graphics/renderable/IRenderable.h"
#include "graphics/texture/ITexture.h"

namespace orvex::graphics::effect {

using renderable::IRenderable;

namespace {

bool IsReserved(EffectParameterType type) {
    return GetParameterSource(type) == ParameterSource::Reserved;
}

/// Where in its buffer the attribute lies; null if there is no buffer or its layout lacks it.
const buffer::VertexAttribute* FindAttribute(const buffer::IVertexBuffer* vertices,
                                             buffer::VertexSemantic semantic) {
    const buffer::VertexComponent* layout =
        vertices ? vertices->getVertexComponent().get() : nullptr;
    // A missing buffer and a buffer without a layout end up here alike.
    if (!layout) {
        return nullptr;
    }
    const buffer::VertexAttribute& attribute = layout->getVertexAttribute(semantic);
    return attribute.isSet() ? &attribute : nullptr;
}

/// The program's attributes, one bit for each semantic: programs that read the same attributes
/// read them from the same arrays.
std::uint32_t AttributeLayoutOf(const ShaderProgram& program) {
    // Shifting a 32-bit value by 32 or more is undefined, so each semantic must have a bit of its
    // own.
    static_assert(buffer::kVertexSemanticCount <= 32);
    std::uint32_t layout = 0;
    for (const ShaderVertexAttribute& attribute : program.getVertexAttributes()) {
        // Semantics 0 and 3 give 1 | 8 = 9, in whatever order the program lists them.
        layout |= 1u << static_cast<std::uint32_t>(attribute.semantic);
    }
    return layout;
}

}  // namespace

// The program is bound before the view's values are uploaded, because GL sets uniforms on the
// current program. Those values are read just once, so view and viewport must be settled by now.
// Context, program, view and pass name are held by reference and must outlive the binding.
ProgramBinding::ProgramBinding(device::RenderingContextGLES2& context, ShaderProgram& program,
                               const IDrawableView& view, const std::string& passName)
    : _context(context),
      _program(program),
      _view(view),
      _device(*view.getGraphicsDevice()),
      _passName(passName),
      _reserved(view, context.getViewport(), &context.getModelParameterCache()),
      _attributeLayout(AttributeLayoutOf(program)) {
    _context.bindProgram(_program.getHandle());
    _bindViewParameters();
}

// Enabled attribute arrays belong to the bound vertex array object. The inputs are therefore
// unbound first; otherwise the loop would switch arrays off inside an object that a renderable has
// kept.
ProgramBinding::~ProgramBinding() {
    _context.unbindVertexInputs();
    for (const ShaderVertexAttribute& attribute : _program.getVertexAttributes()) {
        _context.disableVertexAttribute(attribute.semantic);
    }
}

// Uniform values stay with their program in GL, so what the constructor uploaded is still there
// and need not be sent again.
void ProgramBinding::use() {
    _context.bindProgram(_program.getHandle());
}

void ProgramBinding::draw(const IRenderable& renderable) {
    _bindParameters(renderable);
    _bindVertexAttributes(renderable);
    if (renderable.getDrawParts().empty()) {
        _context.draw(renderable);
    } else {
        _drawPartsInView(renderable);
    }
}

// Choosing parts takes the model-view-projection matrix; if none can be had, the whole range is
// drawn rather than nothing.
void ProgramBinding::_drawPartsInView(const IRenderable& renderable) {
    ParameterValue mvp;
    if (!_reserved.tryGetModelValue(EffectParameterType::Mvp, renderable.getModelTransform(),
                                    mvp)) {
        _context.draw(renderable);
        return;
    }
    math::Matrix4f matrix;
    std::copy_n(mvp.data(), 16, matrix.data());
    const float heightScale = _view.getEffectParameter(ViewEffectParameterType::ViewScale).z;
    // Kept from draw to draw, so that a frame allocates nothing here once it has grown.
    thread_local std::vector<renderable::IndexRange> ranges;
    const bool lines = !renderable.getWidestLines().empty();
    // The last two arguments go together: a renderable with lines passes its widening and the gap
    // for lines, one without passes infinity and the ordinary gap.
    renderable::ChoosePartsInView(renderable.getDrawParts(), matrix, heightScale, ranges,
                                  _lineWidening(renderable),
                                  lines ? renderable::kShortestLineGap : renderable::kShortestGap);
    // Part offsets count from the renderable's first index, so its own offset is added, in 64 bits
    // so that the sum cannot wrap. With an index offset of 600, the range {30, 12} draws indices
    // 630 to 641.
    for (const renderable::IndexRange& range : ranges) {
        _context.drawRange(renderable, std::uint64_t{renderable.getIndexOffset()} + range.offset,
                           range.count);
    }
}

// Infinity means that no limit can be given, either because there are no lines or because the
// renderable has no palette info to work it out from.
double ProgramBinding::_lineWidening(const IRenderable& renderable) const {
    ParameterValue palette;
    if (renderable.getWidestLines().empty() ||
        !renderable.tryGetParameter(EffectParameterType::PaletteInfo, palette)) {
        return std::numeric_limits<double>::infinity();
    }
    // The shader divides by the length of the model matrix's first column; the smaller of that
    // and the first row's is safe whichever way the matrix reaches it.
    const math::Matrix4d& model = renderable.getModelTransform();
    // A first column of (3, 4, 0) with a first row of (3, 0, 0) gives 5 and 3, and 3 is passed on.
    // Under rotation and uniform scale both are equal.
    const double column = std::hypot(model(0, 0), model(1, 0), model(2, 0));
    const double row = std::hypot(model(0, 0), model(0, 1), model(0, 2));
    const math::Vector4f info = _view.getEffectParameter(ViewEffectParameterType::ViewInfo);
    return renderable::LineWidening(
        renderable.getWidestLines(),
        {.metresPerPixel = info.x,
         .displayScale = info.y,
         .level = _view.getEffectParameter(ViewEffectParameterType::ViewLevel).x,
         .keepsScreenWidth = palette.data()[2],
         .modelScale = std::min(column, row)});
}

// Sorts the active parameters into those settled for the whole run and those that each draw must
// supply. The view is asked first, so a reserved parameter that it can answer never reaches the
// per-draw list. The list holds raw pointers into the program's parameters.
void ProgramBinding::_bindViewParameters() {
    using Source = DrawParameter::Source;
    _drawParameters.reserve(_program.getActiveParameters().size());
    for (const auto& parameter : _program.getActiveParameters()) {
        parameter->reset();
        const EffectParameterType type = parameter->getId();
        if (ParameterValue value; _tryGetViewValue(type, value)) {
            _bindValue(*parameter, value);
            parameter->updated();
        } else if (!IsReserved(type)) {
            // Neither the view nor the reserved set knows this one, so the renderable has to
            // provide it.
            _drawParameters.push_back({parameter.get(), type, Source::Renderable});
        } else if (ReservedParameters::IsProduct(type) && _reserved.keepsProducts() &&
                   parameter->getDataType() != UniformDataType::Sampler2D) {
            _drawParameters.push_back({parameter.get(), type, Source::Product});
        } else {
            _drawParameters.push_back({parameter.get(), type, Source::Reserved});
        }
    }
}

bool ProgramBinding::_tryGetViewValue(EffectParameterType type, ParameterValue& out) const {
    if (GetParameterSource(type) == ParameterSource::View) {
        // The cast relies on view parameters having the same numeric values in both enumerations.
        out.set(_view.getEffectParameter(static_cast<ViewEffectParameterType>(type)));
        return true;
    }
    return _reserved.tryGetViewValue(type, out);
}

void ProgramBinding::_bindParameters(const IRenderable& renderable) {
    using Source = DrawParameter::Source;
    const math::Matrix4d& model = renderable.getModelTransform();
    // Found at the first product that the program reads, for all that it reads.
    ModelParameterCache::Entry* products = nullptr;
    for (const DrawParameter& drawn : _drawParameters) {
        EffectParameter& parameter = *drawn.parameter;
        if (drawn.source == Source::Product) {
            if (!products) {
                // Looked up once for each draw at most, and not at all for a program that reads no
                // products.
                products = &_reserved.findProducts(model);
            }
            _program.uploadParameter(parameter, _reserved.getProduct(*products, drawn.type).data());
            continue;
        }
        ParameterValue value;
        const bool found = drawn.source == Source::Reserved
                               ? _reserved.tryGetModelValue(drawn.type, model, value)
                               : renderable.tryGetParameter(drawn.type, value);
        // A missing value is logged but does not stop the draw; `value` is still bound below, so
        // the uniform is written for this draw too.
        if (!found) {
            _reportMissing(parameter);
        }
        _bindValue(parameter, value);
    }
}

// For a sampler the value carries a texture handle, for other types the numbers themselves.
void ProgramBinding::_bindValue(EffectParameter& parameter, const ParameterValue& value) {
    if (parameter.getDataType() == UniformDataType::Sampler2D) {
        _bindTexture(parameter.getId(), value.getHandle());
    } else {
        _program.uploadParameter(parameter, value.data());
    }
}

void ProgramBinding::_bindTexture(EffectParameterType type, std::uint32_t texture) {
    // A sampler under any other name has no texture unit.
    if (GetParameterSource(type) == ParameterSource::Texture) {
        // The parameter type's numeric value doubles as the texture unit. Handle 0 means no
        // texture, and the device's default takes its place so that the sampler has something to
        // read.
        _context.bindTexture(TextureTargetType::Texture2D, static_cast<std::uint32_t>(type),
                             texture != 0 ? texture : _device.getDefaultTexture()->getHandle());
    }
}

void ProgramBinding::_bindVertexAttributes(const IRenderable& renderable) {
    renderable::VertexArraySlot& slot = renderable.getVertexArraySlot();
    const std::uint64_t version = renderable.getBuffersVersion();
    // The kept array serves only if the buffers are unchanged and it was built for the same set of
    // attributes. The bind comes last in the condition, so a stale slot is never bound.
    if (slot.buffersVersion == version && slot.layout == _attributeLayout &&
        _context.bindKeptVertexArray({slot.array, slot.serial})) {
        return;
    }
    device::RenderingContextGLES2::VertexInputs inputs;
    for (const ShaderVertexAttribute& wanted : _program.getVertexAttributes()) {
        const buffer::IVertexBuffer* vertices = renderable.getVertexBuffer(wanted.semantic).get();
        const buffer::VertexAttribute* attribute = FindAttribute(vertices, wanted.semantic);
        // An attribute that the renderable lacks is still added, with a null layout and buffer 0,
        // so that the inputs cover everything the program reads.
        inputs.add(wanted.semantic, attribute,
                   attribute ? static_cast<std::uint32_t>(vertices->getBuffer()) : 0);
    }
    if (const auto& indices = renderable.getIndexBuffer()) {
        inputs.setIndices(static_cast<std::uint32_t>(indices->getBuffer()));
    }
    const auto kept = _context.bindVertexInputs(inputs);
    // The slot has room for one array. Two programs with different attributes that take turns on a
    // renderable replace each other's entry, and each then looks the inputs up again.
    slot = {version, _attributeLayout, kept.array, kept.serial};
}

void ProgramBinding::_reportMissing(const EffectParameter& parameter) const {
    if (IsReserved(parameter.getId())) {
        common::logErrorOnce("reserved param value is empty");
    } else {
        common::logErrorOnce(_view.getName() + " view, invalid renderable param: " +
                             parameter.getName() + "    pass: " + _passName);
    }
}

}  // namespace orvex::graphics::effect
