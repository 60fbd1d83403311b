/*
 * Applies a built style to one layer of a view and takes it all back on destruction. The add
 * methods put style sets, pass entries, sub-layers and tilt rules into the managers of the view,
 * and each keeps a record of what it added. The destructor works from those records alone, so it
 * also fits a style that was applied only in part. That is why records are written, or room for
 * them is made, before the managers learn of anything.
 */
#include "app/config/AppliedStyle.h"

#include <algorithm>
#include <limits>

#include "app/IAppEngine.h"
#include "common/Log.h"
#include "content/IContentManager.h"
#include "geometry/IGeometryManager.h"
#include "geometry/label/ILabelManager.h"
#include "geometry/style/ILabelStyleManager.h"
#include "geometry/style/IStyleManager.h"
#include "graphics/effect/IEffectPass.h"
#include "graphics/effect/IEffectTechnique.h"
#include "scene/ISceneManager.h"
#include "scene/factory/LayerFactory.h"
#include "scene/layer/IVyrLayer.h"
#include "view/IRenderView.h"

namespace orvex::app::config {

using api::LayerOnOffAtTiltingManager;
using api::OnOffSetAtTilting;
using builder::CategoryType;
using builder::VisibleOnTilt;
using scene::factory::LayerFactory;

namespace {

constexpr int kFirstPictureOrder = 100;
constexpr int kPictureOrderStep = 10;
// The highest order that still has room for one more step, so that the addition in addPictureLayer
// cannot overflow.
constexpr int kLastPictureOrder = std::numeric_limits<int>::max() - kPictureOrderStep;

// A name that is always visible goes into neither set. Any rule other than TiltOnly counts as top
// view only, so a new enum value would land there too.
void AddRule(VisibleOnTilt rule, const std::string& name, OnOffSetAtTilting::Names& tiltOnly,
             OnOffSetAtTilting::Names& topViewOnly) {
    if (rule != VisibleOnTilt::Always) {
        (rule == VisibleOnTilt::TiltOnly ? tiltOnly : topViewOnly).insert(name);
    }
}

OnOffSetAtTilting MakeOnOffInfoAtTilting(const builder::StyleResult& style,
                                         const std::string& layerId) {
    OnOffSetAtTilting set;
    const auto addLayer = [&set](VisibleOnTilt rule, const std::string& id) {
        AddRule(rule, id, set.tiltOnlyLayers, set.topViewOnlyLayers);
    };
    addLayer(style.visibleOnTilt, layerId);
    for (const builder::CategroryData& category : style.categories) {
        if (category.type == CategoryType::Label) {
            AddRule(category.visibleOnTilt, category.id, set.tiltOnlyLabels, set.topViewOnlyLabels);
            continue;
        }
        // Categories that are not labels are switched as layers, by the same ids that
        // addShapeCategory gives its sub-layers. The outline of a vector mesh is a sub-layer of
        // its own and needs its own entry, or it would not follow the rule of its body.
        addLayer(category.visibleOnTilt, category.id);
        if (category.type == CategoryType::VectorMesh) {
            addLayer(category.visibleOnTilt, category.id + OutLine);
        }
    }
    return set;
}

}  // namespace

// The engine and the view must outlive this object, as the destructor still works through both.
AppliedStyle::AppliedStyle(IAppEngine* engine, view::IRenderView* view, FontWaiters& fontWaiters,
                           std::shared_ptr<scene::ILayer> layer,
                           std::shared_ptr<builder::StyleResult> style, std::uint64_t place)
    : _engine(engine),
      _view(view),
      _fontWaiters(fontWaiters),
      _layer(std::move(layer)),
      _style(std::move(style)),
      _place(place) {}

// The style sets go last, after the pass entries and the sub-layers of this style are gone.
AppliedStyle::~AppliedStyle() {
    if (const auto tilting = LayerOnOffAtTiltingManager::Get(_engine, _view)) {
        tilting->removeSet(_tiltRules);
    }
    for (const auto& [passName, layerId] : _passEntries) {
        for (const auto& pass : _view->getEffectTechnique()->getPasses(passName)) {
            pass->removeLayerInfo(layerId);
        }
    }
    _removeSubLayers();
    _removeStyles();
}

// Places the layer one step after the last entry of each pass. The order carries over from pass to
// pass: if the first is empty and the second ends at 130, the layer enters them at 100 and 140,
// and 140 becomes its z order. Without any pass it is 100.
void AppliedStyle::addPictureLayer(const std::string& passName) {
    _passEntries.push_back({passName, _layer->getId()});
    int order = kFirstPictureOrder;
    for (const auto& pass : _view->getEffectTechnique()->getPasses(passName)) {
        if (const auto& drawn = pass->getLayerInfos(); !drawn.empty()) {
            order = std::min(drawn.back().order, kLastPictureOrder) + kPictureOrderStep;
        }
        pass->addLayerInfo({_layer->getId(), order});
    }
    _layer->setZOrder(order);
}

void AppliedStyle::addStylesAndFonts() {
    const geometry::IGeometryManager& geometry = *_view->getGeometryManager();
    // Before either is added, so that a set that memory runs out after is still taken away.
    _hasAddedStyles = true;
    // The sets are named after the layer before they are added, since _removeStyles looks them up
    // by that name.
    _style->stylesSet->setName(_layer->getId());
    geometry.getStyleManager()->addStylesSet(_style->stylesSet);
    _style->labelStylesSet->setName(_layer->getId());
    geometry.getLabelStyleManager()->addStylesSet(_style->labelStylesSet);

    for (const std::string& font : _style->fonts) {
        _fontWaiters.load(font);
    }
}

// A vector mesh gets two sub-layers of equal z order, the second with the OutLine suffix on both
// its id and its pass name. Other types get one, and only a raster mesh uses the raster factory.
void AppliedStyle::addShapeCategory(const CategroryData& category, const std::string& passName) {
    const auto create = category.type == CategoryType::RasterMesh
                            ? LayerFactory::CreateSubRasterMeshLayer
                            : LayerFactory::CreateSubLayer;
    const auto add = [&](const char* suffix) {
        _addToPasses(passName + suffix, category.id + suffix, category.zOrder);
        // The parent knows a sub-layer from the moment it is made, so it is kept from then on.
        _subLayers.reserve(_subLayers.size() + 1);
        _addSubLayer(create(_layer.get(), category.id + suffix), category.zOrder);
    };
    add("");
    if (category.type == CategoryType::VectorMesh) {
        add(OutLine);
    }
}

bool AppliedStyle::addLabelSubLayer(const CategroryData& category) {
    // Room first: from the moment it is made, the parent and the label manager know it.
    std::string id = category.id;
    _labelSubLayerIds.reserve(_labelSubLayerIds.size() + 1);
    _subLayers.reserve(_subLayers.size() + 1);
    auto subLayer = LayerFactory::CreateSubLabelLayer(*_view, _layer.get(), id);
    if (!subLayer) {
        common::log2Error(common::kCoreTag, "the layer %s can't hold the label category %s",
                          _layer->getId().c_str(), category.id.c_str());
        return false;
    }
    // Neither this nor the push in _addSubLayer allocates, thanks to the room made above, so a
    // sub-layer that exists is also recorded.
    _labelSubLayerIds.push_back(std::move(id));
    // The label layer keeps the z order it was made with: it is read here and set again unchanged,
    // and the zOrder of the category plays no part.
    const int order = subLayer->getZOrder();
    _addSubLayer(std::move(subLayer), order);
    return true;
}

void AppliedStyle::addTiltRules() {
    if (const auto tilting = LayerOnOffAtTiltingManager::Get(_engine, _view)) {
        // Kept as a member because the destructor must hand removeSet the same rules that were
        // added.
        _tiltRules = MakeOnOffInfoAtTilting(*_style, _layer->getId());
        tilting->addSet(_tiltRules);
        tilting->update();
    }
}

void AppliedStyle::_addToPasses(const std::string& passName, const std::string& layerId,
                                int order) {
    // Recorded first, so that what memory runs out part of the way through is still taken away.
    _passEntries.push_back({passName, layerId});
    for (const auto& pass : _view->getEffectTechnique()->getPasses(passName)) {
        pass->addLayerInfo({.name = layerId, .order = order, .place = _place});
    }
}

// Callers must reserve a place in _subLayers before they make the sub-layer. A null one is passed
// over.
void AppliedStyle::_addSubLayer(std::shared_ptr<scene::ILayer> subLayer, int order) {
    if (subLayer) {
        subLayer->setZOrder(order);
        // The room was made before the sub-layer, so this cannot fail.
        _subLayers.push_back(subLayer);
        _view->getSceneManager()->addLayer(subLayer, false);
    }
}

// Meant to run once, from the destructor, as the lists are not emptied. Our own pointer keeps each
// sub-layer alive after the parent drops it, until it is released and out of the scene.
void AppliedStyle::_removeSubLayers() {
    for (const std::string& id : _labelSubLayerIds) {
        _view->getGeometryManager()->getLabelManager()->removeLabelLayer(id);
    }
    // Only a vector tile layer is given any; a cast that failed here would end the program.
    auto* const vectorLayer = dynamic_cast<scene::layer::IVyrLayer*>(_layer.get());
    for (const auto& subLayer : _subLayers) {
        if (vectorLayer) {
            vectorLayer->removeSubLayer(subLayer->getId());
        }
        subLayer->release();
        _view->getSceneManager()->removeLayer(subLayer);
    }
}

void AppliedStyle::_removeStyles() {
    if (!_hasAddedStyles) {
        return;
    }
    // Where two layers share an id, the managers hold the sets of the one that came first.
    const auto removeFrom = [](auto& manager, const auto& set) {
        // Compared by pointer, not by name: if another layer's set holds the name, it stays in the
        // manager.
        if (manager.getStylesSet(set->getName()) == set) {
            manager.removeStylesSet(set);
        }
    };
    const geometry::IGeometryManager& geometry = *_view->getGeometryManager();
    removeFrom(*geometry.getStyleManager(), _style->stylesSet);
    removeFrom(*geometry.getLabelStyleManager(), _style->labelStylesSet);
    // Our own sets are released in either case, even if the managers held those of another layer.
    _style->stylesSet->release(_view->getGraphicsDevice());
    _style->labelStylesSet->release();
}

}  // namespace orvex::app::config
