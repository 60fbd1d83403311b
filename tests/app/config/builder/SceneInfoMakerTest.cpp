/*
 * Feeds small JSON values to SceneInfoMaker and MapSceneInfoMaker and checks the class and the
 * options of what comes back. Each test starts its own engine with a bare view, which the makers
 * need beside the JSON. Classes are compared through kindOf, since the makers return pointers to
 * interfaces. In the last test the terrain that was made is handed on to FillLayerOption, where
 * its levels limit those of a layer.
 */
#include "app/config/builder/SceneInfoMaker.h"

#include <gmock/gmock.h>
#include <json/value.h>

#include <typeinfo>

#include "content/Json.h"
#include "scene/factory/LayerFactory.h"
#include "scene/layer/ILayer.h"
#include "scene/layer/policy/LayerPolicyBase.h"
#include "scene/layer/policy/LeafNode.h"
#include "scene/layer/policy/VisibleAndAdjacentNode.h"
#include "scene/layer/policy/VisibleNode.h"
#include "scene/layer/policy/animation/ShapeAnimators.h"
#include "scene/terrain/FlatTerrain3d.h"
#include "scene/terrain/TerrainOption.h"
#include "support/engine/TestEngine.h"
#include "view/IRenderView.h"

namespace orvex::app::config::builder {
namespace {

namespace policy = scene::layer::policy;
namespace animation = scene::layer::policy::animation;

Json::Value parse(const std::string& text) {
    return content::parseJson(text).value();
}

/// The class of what `made` points to.
template <class Interface>
const std::type_info& kindOf(const std::shared_ptr<Interface>& made) {
    // typeid looks up the class at run time only for an object of a polymorphic type; applied to
    // the pointer itself it would name the shared_ptr. The pointer must not be null, as it is
    // dereferenced here.
    const Interface& object = *made;
    return typeid(object);
}

// Words are matched with their case, so "Visible_node" is as unknown as no word at all, and both
// give an EmptyLayerPolicy instead of null. The two keeping_visible_node words share a class and
// differ in zoomInOut alone.
TEST(SceneInfoMaker, APolicysWordChoosesItsKindAndHowItZooms) {
    test::TestEngine engine;
    const auto view = engine.addBareView();
    const struct {
        const char* word;
        const std::type_info& kind;
        bool zoomInOut;
    } cases[] = {
        {"visible_node", typeid(policy::VisibleNode), false},
        {"keeping_visible_node_zoom_in", typeid(policy::KeepingVisibleNode), false},
        {"keeping_visible_node_zoom_inout", typeid(policy::KeepingVisibleNode), true},
        {"leaf_node", typeid(policy::LeafNode), false},
        {"visible_adjacent_node", typeid(policy::VisibleAndAdjacentNode), false},
        {"auto_remove_shape_by_level", typeid(policy::AutoRemoveUnvisibleContent), false},
        {"Visible_node", typeid(policy::EmptyLayerPolicy), true},
        {"", typeid(policy::EmptyLayerPolicy), true},
    };
    for (const auto& c : cases) {
        // Every case gets the same level, range and animation members, so a difference in the
        // result can come only from the word.
        const auto made = SceneInfoMaker::MakeLayerPolicy(
            *view,
            parse(std::string(R"({"keep_max_level": true, "range": 2, "type": ")") + c.word +
                  R"(", "animation": {"type": "grow_up", "duration": 250}})"),
            DeviceType::Default, true);
        // The comparison is exact: an object of a derived class does not pass for its base.
        EXPECT_EQ(kindOf(made), c.kind) << c.word;
        // The empty policy drops the option, and so keeps the record's defaults.
        EXPECT_EQ(made->getOption().zoomInOut, c.zoomInOut) << c.word;
    }
}

// The members that count depend on the word. start_alpha is taken for "fade_in", but "grow_up"
// with the same 0.25 keeps 0. An unknown word discards the duration too: 300 in the document
// becomes 0.
TEST(SceneInfoMaker, AnAnimationsWordChoosesItsKindAndTiming) {
    test::TestEngine engine;
    const auto view = engine.addBareView();
    const struct {
        const char* animation;
        const std::type_info& kind;
        int duration;
        float startAlpha;
    } cases[] = {
        {R"({"type": "fade_in", "duration": 300, "start_alpha": 0.25, "end_alpha": 1})",
         typeid(animation::FadeInShapeAnimator), 300, 0.25f},
        {R"({"type": "grow_up", "duration": 200, "start_alpha": 0.25})",
         typeid(animation::GrowUpShapeAnimator), 200, 0.0f},
        {R"({"type": "scale_up", "duration": 100})", typeid(animation::ScaleUpShapeAnimator), 100,
         0.0f},
        {R"({"type": "Fade_in", "duration": 300})", typeid(animation::EmptyShapeAnimator), 0, 0.0f},
        {"null", typeid(animation::EmptyShapeAnimator), 0, 0.0f},
    };
    for (const auto& c : cases) {
        // The last case parses to a JSON null, which is what an entry without an animation amounts
        // to. The maker accepts it and returns an empty animator that callers can use without a
        // null check.
        const auto made = SceneInfoMaker::MakeShapeAnimator(*view, parse(c.animation));
        EXPECT_EQ(kindOf(made), c.kind) << c.animation;
        EXPECT_EQ(made->getOption().duration, c.duration) << c.animation;
        // Exact comparison of floats works because 0.25 and 0 have exact binary forms; a value
        // such as 0.3 would need care over its type.
        EXPECT_EQ(made->getOption().startAlpha, c.startAlpha) << c.animation;
    }
}

TEST(SceneInfoMaker, ATerrainDocumentSetsTheLevelsThatItsLayersKeepTo) {
    test::TestEngine engine({.screenScale = 3});  // display scale 1.5
    const auto view = engine.addBareView();
    // Only the type differs between the terrains, so the two classes below result from that word
    // alone.
    const auto terrainFrom = [&](const char* type) {
        return MapSceneInfoMaker::MakeTerrainSysytem(
            *view, parse(std::string(R"({"type": ")") + type + R"(", "tile_system": "orvex",
                "origin": [10, 20], "min_coord": [-10, -10], "max_coord": [10, 10],
                "root_size": 20, "root_scale": 0.5, "min_level": 5, "max_level": 20,
                "camera_min_level": 6, "base_level": 15,
                "visible_tile_resolution": 256, "unvisible_tile_resolution": 1000})"));
    };
    const auto flat = terrainFrom("flat");
    EXPECT_EQ(kindOf(flat), typeid(scene::terrain::FlatTerrain));
    EXPECT_EQ(kindOf(terrainFrom("flat_3d")), typeid(scene::terrain::FlatTerrain3d));

    const scene::TerrainOption& option = flat->getOption();
    // Tile resolutions are multiplied by the display scale of 1.5: 256 becomes 384 and 1000
    // becomes 1500. Levels are not scaled.
    EXPECT_EQ(option.visible_tile_resolution, 384.0);
    EXPECT_EQ(option.unvisible_tile_resolution, 1500.0);
    EXPECT_EQ(option.camera_min_level, 6);
    EXPECT_EQ(option.base_level, 15);
    // The document gives the origin two numbers, and the third coordinate is filled with 0.
    EXPECT_EQ(option.origin, math::Vector3d(10, 20, 0));

    const auto layer = scene::factory::LayerFactory::CreateLayer("a");
    // The layer asks for levels 3 to 30, but the terrain spans 5 to 20, so both ends are pulled
    // in. The lower bound is the terrain's min_level of 5 and not its camera_min_level of 6.
    SceneInfoMaker::FillLayerOption(layer.get(), *flat,
                                    parse(R"({"min_level": 3, "max_level": 30})"));
    EXPECT_EQ(layer->getMinLevel(), 5);
    EXPECT_EQ(layer->getMaxLevel(), 20);
    // A range inside the terrain's passes unchanged, and filling the same layer again overwrites
    // the levels set before.
    SceneInfoMaker::FillLayerOption(layer.get(), *flat,
                                    parse(R"({"min_level": 7, "max_level": 9})"));
    EXPECT_EQ(layer->getMinLevel(), 7);
    EXPECT_EQ(layer->getMaxLevel(), 9);
}

}  // namespace
}  // namespace orvex::app::config::builder
