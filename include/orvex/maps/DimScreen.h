#pragma once

#include <orvex/maps/Animator.h>
#include <orvex/maps/ShapeOptions.h>
#include <orvex/maps/ShapeStyles.h>
#include <orvex/maps/Shapes.h>
#include <orvex/maps/Types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvex::bridge {
class EngineInterfaceProtocol;
class MapDimScreenManagerProtocol;
}  // namespace orvex::bridge

namespace orvex::maps {

class OrvexMap;

/// How much of the map the dim screen covers.
enum class DimScreenCover : std::int64_t {
    Low = 0,     ///< The map below its labels.
    Middle = 1,  ///< The labels too.
    Top = 2,     ///< All that is drawn. So does any other value.
};

/// A colour laid over a whole map, with highlight polygons through which the map shows. It is
/// off at first. Highlights are `PolygonShape`s and `MapPolygonShape`s without a layer id, added
/// and hidden at first as in a `ShapeLayer`; their automatic ids begin "agsdim_screen". UI thread
/// only. A highlight that the engine could not build (memory ran short) leaves the dim screen as a
/// layer's shape does.
class DimScreen : public std::enable_shared_from_this<DimScreen> {
public:
    template <class Kind>
    using AddCallback = std::function<void(std::shared_ptr<Kind>)>;
    template <class Kind>
    using AddManyCallback = std::function<void(std::optional<std::vector<std::shared_ptr<Kind>>>)>;
    using RemoveCallback = std::function<void()>;

    /// For the framework's own use: the map makes its dim screen.
    explicit DimScreen(const std::shared_ptr<bridge::EngineInterfaceProtocol>& engineInterface);

    void addPolygonStyleSet(const PolygonStyleSet& styleSet);

    std::shared_ptr<MapPolygonShape> addHighlightMapPolygonShape(
        MapPolygonShapeOptions options, AddCallback<MapPolygonShape> callback = {});
    /// Nothing if nothing was new.
    std::optional<std::vector<std::shared_ptr<MapPolygonShape>>> addHighlightMapPolygonShapes(
        std::vector<MapPolygonShapeOptions> options,
        AddManyCallback<MapPolygonShape> callback = {});
    std::shared_ptr<MapPolygonShape> getHighlightMapPolygonShape(const std::string& shapeID) const;
    std::optional<std::vector<std::shared_ptr<MapPolygonShape>>> getHighlightMapPolygonShapes(
        const std::vector<std::string>& shapeIDs) const;
    std::vector<std::shared_ptr<MapPolygonShape>> getAllHighlightMapPolygonShapes() const;
    void removeHighlightMapPolygonShape(const std::string& shapeID, RemoveCallback callback = {});
    void removeHighlightMapPolygonShapes(const std::vector<std::string>& shapeIDs,
                                         RemoveCallback callback = {});
    void showHighlightMapPolygonShapes(const std::vector<std::string>& shapeIDs);
    void hideHighlightMapPolygonShapes(const std::vector<std::string>& shapeIDs);

    std::shared_ptr<PolygonShape> addHighlightPolygonShape(PolygonShapeOptions options,
                                                           AddCallback<PolygonShape> callback = {});
    /// The shapes named that were here already, if nothing was new.
    std::optional<std::vector<std::shared_ptr<PolygonShape>>> addHighlightPolygonShapes(
        std::vector<PolygonShapeOptions> options, AddManyCallback<PolygonShape> callback = {});
    std::shared_ptr<PolygonShape> getHighlightPolygonShape(const std::string& shapeID) const;
    std::optional<std::vector<std::shared_ptr<PolygonShape>>> getHighlightPolygonShapes(
        const std::vector<std::string>& shapeIDs) const;
    std::vector<std::shared_ptr<PolygonShape>> getAllHighlightPolygonShapes() const;
    void removeHighlightPolygonShape(const std::string& shapeID, RemoveCallback callback = {});
    void removeHighlightPolygonShapes(const std::vector<std::string>& shapeIDs,
                                      RemoveCallback callback = {});
    void showHighlightPolygonShapes(const std::vector<std::string>& shapeIDs);
    void hideHighlightPolygonShapes(const std::vector<std::string>& shapeIDs);

    /// Takes every highlight away. The map stays dimmed. Unlike a removal by id, it leaves the
    /// shapes their map: see `Shape`.
    void clearAllHighlightShapes();
    /// Empties the table, and leaves the map as it is.
    void removeAllItems();

    bool isEnabled() const { return _enabled; }
    void setIsEnabled(bool enabled);

    /// Black at alpha 0.3 at first, which the map shows as 96 of 255 until a colour is set.
    const Color& color() const { return _color; }
    void setColor(const Color& color);

    DimScreenCover cover() const { return _cover; }
    void setCover(DimScreenCover cover);

    /// Makes an animator of the highlights from a copy of the effect's values, or answers the one
    /// of that id, whatever the effect. Null for an effect other than a `WaveAnimationEffect`.
    /// Where the engine could not make it, it leaves the dim screen as the layers' animators do.
    std::shared_ptr<ShapeAnimator> addShapeAnimator(const std::string& animatorID,
                                                    const ShapeAnimationEffect& effect);
    /// A running animator stops, and calls back in a later frame. The animator lives on for
    /// whoever holds it, without its map. `clearAllShapeAnimators` does so to each.
    void removeShapeAnimator(const std::string& animatorID);
    void clearAllShapeAnimators();
    /// Null if there is none.
    std::shared_ptr<ShapeAnimator> getShapeAnimator(const std::string& animatorID) const;

    /// For the framework's own use.
    std::shared_ptr<OrvexMap> map() const { return _map.lock(); }
    void setMap(const std::shared_ptr<OrvexMap>& map) { _map = map; }
    /// Lets go of everything without telling the engine, as the map goes.
    void dispose();

private:
    template <class Kind, class Options, class Callback>
    std::shared_ptr<Kind> _addOne(Options options, Callback callback);
    template <class Kind, class Options, class Callback>
    std::optional<std::vector<std::shared_ptr<Kind>>> _addMany(std::vector<Options> options,
                                                               Callback callback);
    template <class Kind>
    void _remove(const std::vector<std::string>& shapeIDs, RemoveCallback callback, bool single);
    void _showOrHide(const std::vector<std::string>& shapeIDs, bool show);

    /// Runs `add` with the table of shapes and what sends new ones to the bridge, which is empty
    /// where the dim screen reaches no map. Where memory is too short for any of it, the addition
    /// answers none and keeps nothing, with one line.
    template <class Options, class Add>
    auto _adding(const char* what, Add add);
    std::string _makeAutoID();
    bool _reach(std::string& viewName) const;
    /// The table of highlights, held as long as the dim screen is.
    std::weak_ptr<std::map<std::string, std::shared_ptr<Shape>>> _ownTable();

    std::int64_t _idNum = 0;
    std::map<std::string, std::shared_ptr<Shape>> _shapes;
    std::map<std::string, std::shared_ptr<ShapeAnimator>> _shapeAnimator;
    Color _color{0, 0, 0, 0.3};
    DimScreenCover _cover = DimScreenCover::Top;
    bool _enabled = false;
    std::weak_ptr<OrvexMap> _map;
    std::shared_ptr<bridge::MapDimScreenManagerProtocol> _manager;
};

}  // namespace orvex::maps
