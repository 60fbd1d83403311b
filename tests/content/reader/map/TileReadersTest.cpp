#include <cmath>
#include <optional>
#include <tuple>

#include "base/command/Command.h"
#include "content/reader/map/MapReaderFactory.h"
#include "geometry/label/IIcon.h"
#include "geometry/label/ILabel.h"
#include "geometry/label/ILabelsContainer.h"
#include "geometry/serialization/SearializationUtils.h"
#include "graphics/buffer/MeshMemory.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/IRenderable.h"
#include "image/ImageEncoder.h"
#include "image/LabelMemory.h"
#include "image/PictureMemory.h"
#include "physics/chunk/IChunk.h"
#include "scene/factory/LayerFactory.h"
#include "scene/layer/IVyrLayer.h"
#include "scene/node/camera/ICamera.h"
#include "scene/node/camera/lense/ILense.h"
#include "support/base/LogCapture.h"
#include "support/base/WaitUntil.h"
#include "support/content/Loading.h"
#include "support/image/Texels.h"
#include "support/readers/CountedRequest.h"
#include "support/readers/Payloads.h"
#include "support/readers/ReadingView.h"

namespace orvex::content {
namespace {

using namespace testing;
using namespace orvex::test;
using namespace factory;
using scene::factory::LayerFactory;
using service::payload::ModelWriter;
using Reader = ReadingView::Reader;

constexpr TileKey kTile = ReadingView::kTile;

const geometry::label::Labels& labelsOf(const scene::IMesh& mesh) {
    return *dynamic_cast<const geometry::label::ILabelsContainer&>(mesh).getLabels();
}

/// Runs one task after what the workers took up before it, so that they have let go of what they
/// held for it; false if it never ran.
bool settleWorkers(IContentManager& content) {
    bool done = false;
    content.requestProcessing([] {}, [&] { done = true; }, Priority::Low);
    return pumpUntil(content, [&] { return done; });
}

class TileReaders : public Test {
protected:
    TileReaders() {
        layer->setMaxLevel(20);
        map.scene().addLayer(layer, false);
    }

    Reader vectorReader(std::uint32_t emptyColor = kGreen, const std::string& type = "vector") {
        return map.add(MapReaderFactory::CreateVyrTypeReaderToShape(
            &map.view(), layer, "tiles", type, image::Color(emptyColor)));
    }

    /// The shape that `reader` reads from `body`, waited for.
    std::shared_ptr<scene::IShape> readShape(const Reader& reader, const std::string& body) {
        const auto shape =
            std::dynamic_pointer_cast<scene::IShape>(readAndWait(map.content(), *reader, body));
        return shape ? shape : throw std::logic_error("no shape");
    }

    /// The labels of the mesh "names" of `shape`, or null where it has none.
    static const geometry::label::Labels* namesOf(const scene::IShape& shape) {
        for (const auto& mesh : shape.getMeshes()) {
            if (mesh->getName() == "names") {
                return &labelsOf(*mesh);
            }
        }
        return nullptr;
    }

    Reader rasterReader() {
        return map.add(MapReaderFactory::CreateImageTypeReaderToTerrainTileShape(
            &map.view(), solidImage(1, 1, kGreen), "raster", true));
    }

    Reader modelReader() {
        return map.add(ReaderFactory::CreateQsmTypeReaderToShape(&map.view(), "models"));
    }

    Reader buildingReader() {
        return map.add(MapReaderFactory::CreateQsbTypeReaderToShape(
            &map.view(), solidImage(1, 1, kGreen), "buildings"));
    }

    LoadingOption requestFor(const std::string& path, const std::string& contentType) const {
        return {.uri = base::io::Uri(server.url(path)),
                .contentType = contentType,
                .tileKey = kTile,
                .layerId = kLayerId,
                .diskCacheType = DiskCacheType::ShortTerm,
                .memoryCache = true};
    }

    /// In the units of the tile, about a point of it.
    service::payload::Placement placementAt(double x, double y) const {
        const math::Vector3d place = map.toWorld(x, y);
        const double unit = map.toWorld(x + 1, y).x - place.x;
        return {{place.x, place.y, 0}, {unit, unit, 1}};
    }

    /// The quartered PNG, upright, with its corners `reach` from (x, y).
    void expectQuarters(const Picture& picture, double x, double y, double reach) const {
        const double inside = reach - 2;
        EXPECT_THAT(map.colorAt(picture, x - inside, y + inside), IsColor(kRed));
        EXPECT_THAT(map.colorAt(picture, x + inside, y + inside), IsColor(kGreen));
        EXPECT_THAT(map.colorAt(picture, x - inside, y - inside), IsColor(kBlue));
        EXPECT_THAT(map.colorAt(picture, x + inside, y - inside), IsColor(kBlack));
        EXPECT_THAT(map.colorAt(picture, x + reach + 2, y), IsColor(kWhite));
        EXPECT_THAT(map.colorAt(picture, x, y - reach - 2), IsColor(kWhite));
    }

    std::shared_ptr<asset::AssetManager> servedAssets() const {
        auto assets = makeBundleAssets();
        server.configure(*assets);
        return assets;
    }

    TestServer server;
    ReadingView map{{.assets = servedAssets()}};
    std::shared_ptr<scene::ILayer> layer = LayerFactory::CreateVyrLayer(kLayerId);
};

TEST_F(TileReaders, AServedVectorTileIsDrawnWithItsCasingsBelowItsBodies) {
    vectorReader();
    server.serve("/tile", makeVectorSample());
    const auto shape = std::dynamic_pointer_cast<scene::IShape>(
        loadAndWait(map.content(), requestFor("/tile", "tiles")));
    ASSERT_THAT(meshNamesOf(*shape), ElementsAre("shapes", "names"));
    EXPECT_EQ(labelsOf(*shape->getMeshes()[1]).labels.size(), 2u);

    // A unit is 1.28 pixels, so a casing lies 9.4 units from the middle of its road.
    const Picture picture = map.show({shape}, "vector");
    EXPECT_THAT(map.colorAt(picture, -70, 30), IsColor(kRed));
    EXPECT_THAT(map.colorAt(picture, -50, 50), IsColor(kWhite)) << "in the hole";
    EXPECT_THAT(map.colorAt(picture, 40, -50), IsColor(kBlue));
    EXPECT_THAT(map.colorAt(picture, 40, -59.4), IsColor(kBlack));
    EXPECT_THAT(map.colorAt(picture, 40, -63), IsColor(kWhite));
    EXPECT_THAT(map.colorAt(picture, 9.4, -50), IsColor(kBlue)) << "where the roads cross";
    EXPECT_THAT(map.colorAt(picture, 0, -59.4), IsColor(kBlue));
    EXPECT_THAT(map.gl().takeGLErrors(), IsEmpty());
}

TEST_F(TileReaders, OnlyZonesArePicked) {
    const auto shape = map.read(*vectorReader(), makeVectorSample());
    const scene::IMesh& mesh = *shape->getMeshes().at(0);
    const auto hit = map.pick(mesh, 30, 70);
    ASSERT_TRUE(hit.chunk);
    EXPECT_EQ(hit.id, "z1");
    EXPECT_EQ(hit.chunk->getTagInfo(physics::chunk::ChunkTag::Type), "zone");
    EXPECT_EQ(hit.chunk->getTagInfo(physics::chunk::ChunkTag::ZoneInfo), "1F|2F");
    EXPECT_FALSE(map.pick(mesh, -70, 30).chunk);
}

TEST_F(TileReaders, BuildingsShowTheirRoofsAndOuterWalls) {
    const auto shape = map.read(*vectorReader(), makeBuildingSample());
    ASSERT_THAT(meshNamesOf(*shape), ElementsAre("shapes", "shapes_outline", "names"));

    map.lookAt(map.toWorld(0, 0).xy(), 1500, /*tilt=*/45);
    const Picture picture = map.show({shape}, "building");
    EXPECT_THAT(map.colorAt(picture, -20, -40, 200), IsColor(kRed));
    EXPECT_THAT(map.colorAt(picture, 35, 35, 5), IsColor(kGreen));
    EXPECT_THAT(map.colorAt(picture, -20, -60, 60), IsColor(0xD8'00'00'FF, 24)) << "in the shade";
}

TEST_F(TileReaders, AMissingVectorTileShowsTheEmptyColourOverExactlyThatTile) {
    const auto pass = map.addPass("vector", "vector/vertex", "vector/fragment");
    const auto reader = vectorReader();
    layer->setLayerPolicy(LayerFactory::CreateEmptyLayerPolicy());
    layer->setEnable(true);

    // A payload with nothing on it is an answer, not the null data that is asked for again.
    const auto shape = map.read(*reader, std::string(40, 'x'));
    EXPECT_NE(reader->getNullData(), shape);
    layer->addShape(kTile, shape);
    map.draw();
    const Picture picture = map.gl().picture();
    EXPECT_EQ(picture.count(kGreen), 256 * 256);
    EXPECT_THAT(picture.at(128, 128), IsColor(kGreen));
    EXPECT_TRUE(map.pick(*shape->getMeshes().at(0), 99, -98).chunk);

    // A body that cannot be read ends the same way, on the same sub-layer.
    const auto beside = map.read(*reader, std::string(41, 'x'), {15, kTile.row, kTile.column + 1});
    EXPECT_EQ(reader->getNullData(), beside);
    EXPECT_NEAR(beside->getAbsolutePosition().x, map.toWorld(200, 0).x, 1e-6);
    const auto& subLayers = dynamic_cast<scene::layer::IVyrLayer&>(*layer).getSubLayerTable();
    ASSERT_THAT(subLayers, ElementsAre(Key(StartsWith("VyrTypeReaderToTileShape_"))));
    const std::string name = subLayers.begin()->first;
    EXPECT_THAT(pass->getLayerInfos(), ElementsAre(FieldsAre(name, 100, std::nullopt)));

    reader->release();
    EXPECT_THAT(subLayers, IsEmpty());
    EXPECT_THAT(pass->getLayerInfos(), IsEmpty());
    EXPECT_EQ(map.scene().getLayer(name), nullptr);
}

TEST_F(TileReaders, ALineIsLeftOutOnlyWhereItsWidthCannotReachTheView) {
    // Cased roads 28 pixels wide, 22 units at this level. Each casing and each body has 300
    // indices, and so parts of its own.
    std::vector<service::payload::Polyline> roads;
    for (int y = -90; y <= 90; y += 30) {
        std::vector<service::payload::Point> points;
        for (int x = -96; x <= 96; x += 4) {
            points.push_back({static_cast<double>(x), static_cast<double>(y)});
        }
        roads.push_back({kCasedRoad, points});
    }
    service::payload::TileWriter tile(service::payload::TileKind::Vector,
                                      service::payload::Coordinates::Int16);
    tile.addPolylines("shapes", roads);
    const auto shape = map.read(*vectorReader(), tile.finish());
    graphics::renderable::IRenderable& roadRange =
        *shape->getMeshes().at(0)->getRenderables().at(0);
    const std::vector parts(roadRange.getDrawParts().begin(), roadRange.getDrawParts().end());
    const std::vector widths(roadRange.getWidestLines().begin(), roadRange.getWidestLines().end());
    ASSERT_GE(parts.size(), 3u);
    ASSERT_FALSE(widths.empty());

    const double side = map.tileSystem().getTileInfoPerLevel(kTile.level)->tileSize;
    const double height = side / std::tan(map.camera().getLense()->getFov() / 2);
    int cut = 0;
    // The top of the view sweeps over the roads, looking straight down and then at a slant, under
    // which the far roads narrow and each of their pixels covers more of the ground.
    for (const auto& [tilt, from, to, step] :
         {std::tuple(0.0, -150.0, -70.0, 0.5), std::tuple(30.0, -520.0, -330.0, 1.0)}) {
        for (double y = from; y <= to; y += step) {
            map.lookAt(map.toWorld(0, y).xy(), height, tilt);
            roadRange.setDrawParts({});
            const Picture whole = map.show({shape}, "vector");
            roadRange.setDrawParts(parts);
            roadRange.setWidestLines(widths);
            EXPECT_EQ(map.show({shape}, "vector").countDifferences(whole), 0)
                << "tilt " << tilt << ", looking at " << y;
            // Were the lines taken as thin, those that reach in by their width would be lost.
            roadRange.setWidestLines(std::vector<float>(widths.size(), 0.0f));
            cut += map.show({shape}, "vector").countDifferences(whole) > 0;
        }
    }
    EXPECT_GT(cut, 4) << "the parts must leave out lines near the edge";
}

TEST_F(TileReaders, OtherLayersLeaveAMissingTileBlank) {
    const Reader readers[] = {
        vectorReader(0xFFFFFF00), vectorReader(kGreen, "building"),
        map.add(MapReaderFactory::CreateVyrTypeReaderToShape(
            &map.view(), LayerFactory::CreateLayer("x"), "x", "vector", image::Color(kGreen))),
        map.add(ReaderFactory::CreateVyrTypeReaderToShape(&map.view(), "plain"))};
    for (const Reader& reader : readers) {
        const auto nullData = reader->getNullData();
        const auto shape = map.read(*reader, "");
        EXPECT_EQ(shape, nullData);
        EXPECT_THAT(shape->getMeshes(), IsEmpty());
        EXPECT_NE(map.read(*reader, tilePayload(10, 2, {}) + std::string(33, '\0')), nullData);
    }
}

TEST_F(TileReaders, UnusableBodiesAreKeptInNeitherCache) {
    const Reader readers[] = {vectorReader(), rasterReader(), modelReader(),
                              map.add(ReaderFactory::CreatePoiTypeReaderToShape(&map.view()))};
    server.serve("/", std::string(200, 'x'), {{"cache-control", "max-age=3600"}});
    for (const Reader& reader : readers) {
        const std::string& type = reader->getContentType().getName();
        for (int i = 0; i < 2; ++i) {
            const auto result = loadAndWait(map.content(), requestFor("/" + type, type));
            EXPECT_EQ(result, reader->getNullData()) << type;
        }
        EXPECT_THAT(server.requestedPaths(), Contains("/" + type).Times(2));
    }
}

TEST_F(TileReaders, ARasterTileCoversItsTileUpright) {
    const auto reader = rasterReader();
    // A payload too short to be a picture is blank ground, an answer; one that is no picture is
    // none; each shows the empty colour.
    for (const std::string& body : {std::string(68, 'x'), makeQuarteredPng().substr(0, 80)}) {
        const auto empty = map.read(*reader, body);
        EXPECT_EQ(reader->getNullData() == empty, body.size() > 68) << body.size();
        EXPECT_EQ(map.show({empty}, "raster").count(kGreen), 256 * 256);
    }

    const auto shape = map.read(*reader, makeQuarteredPng());
    EXPECT_EQ(reader->getNullData(), nullptr);
    expectQuarters(map.show({shape}, "raster"), 0, 0, 100);
    EXPECT_TRUE(map.pick(*shape->getMeshes().at(0), -99, 98).chunk);
    EXPECT_DOUBLE_EQ(map.read(*reader, "", {24, 0, 0})->getAbsoluteScale().x,
                     2 * kHalfWorld / 16777216);
}

TEST_F(TileReaders, ARasterTileThatFindsNoRoomAmongThePicturesSaysWhatItWouldTake) {
    // The quartered picture of 32 x 32, packed, takes 8,192 bytes among the pictures.
    const auto reader = rasterReader();
    auto& memory = image::PictureMemory::process();
    auto others = std::optional(memory.hold(memory.budget() - memory.held() - 8191));
    LogCapture log;
    const auto empty = map.read(*reader, makeQuarteredPng());
    others.reset();
    EXPECT_EQ(reader->getNullData(), empty);
    EXPECT_EQ(empty->getShortfall().pictureBytes, 8192u);
    EXPECT_EQ(log.count("a raster tile of 32 x 32 would take the pictures past"), 1u);
    EXPECT_EQ(map.show({empty}, "raster").count(kGreen), 256 * 256);
    // Its layer asks for it again once there is room; no unread answer, asked of the service.
    EXPECT_TRUE(reader->foundNoRoom(empty));

    // A picture that is not there at all lacks no room.
    const auto unread = map.read(*reader, std::string(68, 'x'));
    EXPECT_TRUE(unread->getShortfall().isWhole());
    EXPECT_FALSE(reader->foundNoRoom(unread));
    const auto shape = map.read(*reader, makeQuarteredPng());
    EXPECT_TRUE(shape->getShortfall().isWhole());
    EXPECT_FALSE(reader->foundNoRoom(shape));
    EXPECT_EQ(shape->getHeld().pictureBytes, 32u * 32 * 2) << "what its texture holds";
    EXPECT_EQ(empty->getHeld().pictureBytes, 0u);
    expectQuarters(map.show({shape}, "raster"), 0, 0, 100);
}

TEST_F(TileReaders, AnImageThatClaimsGigabytesIsRefused) {
    const auto pixel = solidImage(1, 1, kRed, image::PixelFormat::RGB);
    std::string jpeg(
        image::ImageEncoder().encode(*pixel, image::ImageFormat::JPEG, false)->asText());
    jpeg.replace(jpeg.find(fromListing("08 0001 0001")), 5, fromListing("08 7530 7530"));
    LogCapture log;
    const auto reader = rasterReader();
    const auto shape = map.read(*reader, jpeg);
    EXPECT_EQ(shape, reader->getNullData());
    EXPECT_TRUE(log.contains("30000 x 30000 is too large"));
}

TEST_F(TileReaders, OnlyAMissingOverlayTileHasTheOverlay) {
    const auto reader = map.add(MapReaderFactory::CreateImageTypeReaderToOverlayTileShape(
        &map.view(), solidImage(1, 1, kGreen), solidImage(3, 3, kRed), "overlay"));
    const auto overlayOf = [&](const std::string& body) {
        const auto shape = map.read(*reader, body);
        const auto& material = shape->getMeshes().at(0)->getRenderables().at(0)->getMaterial();
        return material->getTexture(graphics::texture::TextureLayer::Diffuse2);
    };
    EXPECT_EQ(overlayOf("")->getWidth(), 3u);
    EXPECT_EQ(overlayOf(makeQuarteredPng()), nullptr);
    EXPECT_EQ(map.show({map.read(*reader, std::string(69, 'x'))}, "raster").count(kWhite),
              512 * 512);
}

TEST_F(TileReaders, AnImageBecomesATextureAndAnythingElseTheDefaultOne) {
    const auto reader = map.add(ReaderFactory::CreateImageTypeReaderToTexture2d(&map.view(), true));
    EXPECT_EQ(reader->getContentType(), "imageTexture2d");
    const auto read = [&](const std::string& body) {
        return std::dynamic_pointer_cast<graphics::texture::ITexture>(
            readAndWait(map.content(), *reader, body));
    };
    EXPECT_EQ(read(makePng(5, 3, image::PixelFormat::RGB, kRed))->getWidth(), 5u);
    for (const std::string& body : {std::string("x"), makeQuarteredPng().substr(0, 80)}) {
        EXPECT_EQ(read(body), map.gl().device().getDefaultTexture());
    }
}

TEST_F(TileReaders, RasterMeshesAndModelsStandWhereTheySay) {
    const auto ground = map.read(*vectorReader(), makeRasterMeshSample(placementAt(40, -30)));
    expectQuarters(map.show({ground}, "textured_mesh"), 40, -30, 50);
    EXPECT_TRUE(map.pick(*ground->getMeshes().at(0), 85, -70).chunk);

    const auto model = map.read(*modelReader(), makeModelSample(placementAt(-20, 60)));
    expectQuarters(map.show({model}, "textured_mesh"), -20, 60, 50);
}

TEST_F(TileReaders, RasterMeshesAndModelsDrawWhatTheirPicturesFindRoomForAndLeaveOutOnlyTheRest) {
    // Each has a quartered picture of 32 x 32, which takes 8,192 bytes among the pictures, and a
    // green one of 64 x 64, drawn over the first, 32,768.
    const std::string green(image::ImageEncoder()
                                .encode(*solidImage(64, 64, kGreen), image::ImageFormat::PNG, false)
                                ->asText());
    const std::vector<std::string> pictures{makeQuarteredPng(), green};
    const struct {
        const char* kind;
        std::string payload;
        Reader reader;
        const char* refusal;
    } cases[] = {
        {"raster mesh", makeTexturedRasterMesh(placementAt(40, -30), pictures), vectorReader(),
         "a raster mesh's texture of 64 x 64 would take the pictures past"},
        {"model", makeTexturedModel(placementAt(40, -30), pictures), modelReader(),
         "a model's texture of 64 x 64 would take the pictures past"},
    };
    const auto rangesOf = [](const scene::IShape& shape) {
        return shape.getMeshes().at(0)->getRenderables().size();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto& memory = image::PictureMemory::process();
        auto others = std::optional(memory.hold(memory.freeFor(nullptr) - 8192 - 100));
        LogCapture log;
        const auto part = map.read(*c.reader, c.payload);
        others.reset();
        ASSERT_NE(part, c.reader->getNullData());
        EXPECT_EQ(rangesOf(*part), 1u);
        EXPECT_EQ(part->getShortfall().pictureBytes, 8192u + 32768u);
        EXPECT_EQ(log.count(c.refusal), 1u);
        EXPECT_FALSE(log.contains("cannot read content"));
        expectQuarters(map.show({part}, "textured_mesh"), 40, -30, 50);

        const auto whole = map.read(*c.reader, c.payload);
        EXPECT_EQ(rangesOf(*whole), 2u);
        EXPECT_TRUE(whole->getShortfall().isWhole());
        EXPECT_THAT(map.colorAt(map.show({whole}, "textured_mesh"), 40, -30), IsColor(kGreen));
    }
}

TEST_F(TileReaders, OnlyTheMeshesOfAModelPastWhatTheMeshesOfTheProcessMayTakeAreLeftOut) {
    ModelWriter writer(placementAt(0, 0));
    for (int i = 0; i < 2; ++i) {
        writer.addRenderable(writer.addMesh(squareVertices(), squareIndices()),
                             ModelWriter::kNoMaterial, 0, 6);
    }
    const std::string model = writer.finish();
    const Reader reader = modelReader();

    auto& memory = graphics::buffer::MeshMemory::process();
    const std::uint64_t before = memory.held();
    auto whole = map.read(*reader, model);
    const std::uint64_t wholeBytes = memory.held() - before;
    ASSERT_EQ(whole->getMeshes().size(), 2u);
    EXPECT_TRUE(whole->getShortfall().isWhole());
    whole.reset();
    ASSERT_EQ(memory.held(), before);

    // Each mesh is reserved for its copy and for the device's buffers, so that room for the
    // device's buffers of both leaves the second out.
    LogCapture log;
    auto others = std::optional(memory.hold(memory.budget() - before - wholeBytes));
    const auto part = map.read(*reader, model);
    others.reset();
    ASSERT_NE(part, reader->getNullData());
    EXPECT_EQ(part->getMeshes().size(), 1u);
    EXPECT_GT(part->getShortfall().meshBytes, wholeBytes);
    EXPECT_EQ(part->getShortfall().pictureBytes, 0u);
    EXPECT_EQ(log.count("meshes of a model, of"), 1u);

    EXPECT_EQ(map.read(*reader, model)->getMeshes().size(), 2u);
}

// A farther tile is let go for a nearer one that lacks room by what it holds: for its meshes, their
// buffers of their own and a page of the shared buffers that a mesh fills alone, and the copies
// that they keep for picking. A page that meshes share comes back only once it empties: a mesh
// counts none of it.
TEST_F(TileReaders, ATileOrAModelHoldsOfTheMeshesWhatItsGoingGivesBack) {
    service::payload::TileWriter roads(service::payload::TileKind::Vector,
                                       service::payload::Coordinates::Float32);
    roads.addPolylines("shapes", zigzagRoads(8, 400, kCasedRoad, 1.0 / 1024));
    service::payload::TileWriter road(service::payload::TileKind::Vector,
                                      service::payload::Coordinates::Float32);
    road.addPolylines("shapes", zigzagRoads(1, 10, kCasedRoad, 1.0 / 1024));
    ModelWriter model(placementAt(0, 0));
    for (int i = 0; i < 2; ++i) {
        model.addRenderable(model.addMesh(squareVertices(), squareIndices()),
                            ModelWriter::kNoMaterial, 0, 6);
    }
    const struct {
        const char* kind;
        Reader reader;
        std::string body;
        bool isAlone;
    } cases[] = {
        {"a tile of long roads, each a page of its own", vectorReader(), roads.finish(), true},
        {"a model", modelReader(), model.finish(), true},
        {"a tile of a short road, on a shared page", vectorReader(), road.finish(), false},
    };
    auto& memory = graphics::buffer::MeshMemory::process();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(settleWorkers(map.content()));
        const std::uint64_t before = memory.held();
        auto shape = map.read(*c.reader, c.body);
        ASSERT_NE(shape, c.reader->getNullData());
        ASSERT_TRUE(shape->getShortfall().isWhole());
        ASSERT_TRUE(settleWorkers(map.content()));
        const std::uint64_t held = memory.held() - before;
        const std::uint64_t said = shape->getHeld().meshBytes;
        shape.reset();
        ASSERT_TRUE(settleWorkers(map.content()));
        ASSERT_EQ(memory.held(), before) << "given back, the page that it emptied too";
        if (c.isAlone) {
            EXPECT_EQ(said, held);
        } else {
            EXPECT_LT(said, held) << "the page might hold other meshes";
        }
    }
}

TEST_F(TileReaders, BuildingModelsShareOneTextureAndAreDrawnWithoutEntities) {
    ModelWriter writer(placementAt(0, 0));
    const auto plain = writer.addMesh(squareVertices(), squareIndices());
    for (const int count : {3, 6, 0}) {
        writer.addRenderable(plain, ModelWriter::kNoMaterial, 0, count);
    }
    writer.addMesh(squareVertices(), squareIndices());

    const auto reader = buildingReader();
    const auto first = map.read(*reader, writer.finish());
    const auto second = map.read(*reader, writer.finish());
    EXPECT_EQ(map.show({first}, "textured_mesh").count(kGreen), 128 * 128);
    EXPECT_EQ(diffuseOf(*first->getMeshes()[0], 0), diffuseOf(*second->getMeshes()[0], 1));
    EXPECT_EQ(diffuseOf(*first->getMeshes()[0], 2), nullptr);

    const auto textured = map.read(*reader, makeModelSample({}));
    EXPECT_EQ(diffuseOf(*textured->getMeshes().at(0), 0)->getWidth(), 32u);
}

TEST_F(TileReaders, EachModelReaderHasItsShortestBody) {
    for (const auto& [reader, shortest] :
         {std::pair{modelReader(), 101}, {buildingReader(), 100}}) {
        // Chunks of no kind and, for an odd length, an entity with one byte of data.
        const auto modelOf = [](std::size_t length) {
            const std::string end = fromListing(
                length % 2 ? "0200 0000 0000 0100" + std::string(56, '0') + "0100 00" : "");
            return "qsmx" + std::string(length - 4 - end.size(), '\0') + end;
        };
        EXPECT_EQ(map.read(*reader, modelOf(shortest - 1)), reader->getNullData());
        EXPECT_NE(map.read(*reader, modelOf(shortest)), reader->getNullData());
    }
}

TEST_F(TileReaders, AFailureOnEitherThreadCostsOneLineAndOneTile) {
    ModelWriter writer({});
    writer.addRenderable(writer.addMesh(squareVertices(), squareIndices()), 0, 0, 3,
                         static_cast<ModelWriter::Primitive>(2));
    const auto models = modelReader();
    const auto tiles = vectorReader();
    LogCapture log;

    EXPECT_EQ(map.read(*models, writer.finish()), models->getNullData());
    const auto shape = map.read(*tiles, makeVectorSample().substr(0, 100));
    EXPECT_EQ(shape, tiles->getNullData());
    EXPECT_THAT(log.lines(),
                ElementsAre(EndsWith("Not support a mode yet.."), EndsWith("buffer overflow")));
}

TEST_F(TileReaders, ACancelledOrOrphanedReadAnswersOnceAndMakesNothing) {
    const std::string document = R"([{"category": "names"}])" + std::string(50, ' ');
    for (const bool cancel : {true, false}) {
        const std::pair<Reader, std::string> cases[] = {
            {vectorReader(), makeVectorSample()},
            {rasterReader(), makeQuarteredPng()},
            {modelReader(), makeModelSample({})},
            {buildingReader(), makeModelSample({})},
            {map.add(ReaderFactory::CreatePoiTypeReaderToShape(&map.view())), document},
            {map.add(ReaderFactory::CreateImageTypeReaderToTexture2d(&map.view(), false)),
             makeQuarteredPng()}};
        for (const auto& [reader, body] : cases) {
            const auto command = std::make_shared<base::command::Command>();
            const auto nullData = reader->getNullData();
            std::vector<std::shared_ptr<IObject>> answers;
            reader->read(ByteArray::CopyOf(body), command,
                         [&](const auto& result) { answers.push_back(result); });
            if (cancel) {
                command->cancel();
            } else {
                reader->release();
                EXPECT_EQ(readAndWait(map.content(), *reader, body), nullptr);
            }
            ASSERT_TRUE(pumpUntil(map.content(), [&] { return !answers.empty(); }));
            EXPECT_THAT(answers, ElementsAre(cancel ? nullData : nullptr));
        }
    }
    EXPECT_THAT(dynamic_cast<scene::layer::IVyrLayer&>(*layer).getSubLayerTable(), IsEmpty());
}

TEST_F(TileReaders, ABuildOnAWorkerStopsOnceItsRequestIsCancelledSoThatAReleaseWaitsForNone) {
    service::payload::TileWriter tile(service::payload::TileKind::Vector);
    tile.addPolylines("shapes", zigzagRoads(8, 100, kCasedRoad));
    tile.addPolygons("shapes", {touchingDiamonds(20, kRedFill)});
    const auto body = ByteArray::CopyOf(tile.finish());
    const Reader reader = vectorReader();

    // Whole, the build asks at every chunk, road and polygon.
    const auto whole = std::make_shared<CountedRequest>();
    std::vector<std::shared_ptr<IObject>> answers;
    reader->read(body, whole, [&](const auto& result) { answers.push_back(result); });
    ASSERT_TRUE(pumpUntil(map.content(), [&] { return !answers.empty(); }));
    EXPECT_NE(answers[0], reader->getNullData());
    EXPECT_GE(whole->asked(), 2 + 8 + 1);

    // Cancelled as the worker reaches the first road, it asks once more, and stops.
    const auto cancelled = std::make_shared<CountedRequest>(3);
    reader->read(body, cancelled, [&](const auto& result) { answers.push_back(result); });
    ASSERT_TRUE(waitUntil([&] { return cancelled->asked() >= 3; }));
    map.content().release();
    EXPECT_LE(cancelled->asked(), 4);
    EXPECT_THAT(answers, SizeIs(1)) << "a released manager answers nothing";
}

TEST_F(TileReaders, OnlyTheMeshesOfATilePastWhatTheMeshesOfTheProcessMayTakeAreLeftOut) {
    // Roads that turn at every point make meshes of many vertices; small, they cover little.
    service::payload::TileWriter tile(service::payload::TileKind::Vector,
                                      service::payload::Coordinates::Float32);
    tile.addPolylines("shapes", zigzagRoads(8, 2000, kCasedRoad, 1.0 / 1024));
    tile.addLabels("names", {{kPlainName, 4, {"Main"}, {{-80, -50}, {80, -50}}, "main"}});
    const std::string body = tile.finish();
    const Reader reader = vectorReader();
    const auto meshesOf = [&] {
        const auto shape =
            std::dynamic_pointer_cast<scene::IShape>(readAndWait(map.content(), *reader, body));
        return shape ? shape : throw std::logic_error("no shape");
    };

    // Once the worker has let go of the tile's own copy, the device's buffers alone are held.
    const auto settle = [&] { return settleWorkers(map.content()); };
    auto& memory = graphics::buffer::MeshMemory::process();
    const std::uint64_t before = memory.held();
    auto whole = meshesOf();
    ASSERT_TRUE(settle());
    const std::uint64_t wholeBytes = memory.held() - before;
    ASSERT_THAT(meshNamesOf(*whole), Contains("names"));
    const auto roads = std::ranges::count(meshNamesOf(*whole), "shapes");
    ASSERT_GE(roads, 3);
    EXPECT_TRUE(whole->getShortfall().isWhole());
    // What the tile draws over its place, which its view counts with its other layers' tiles.
    const scene::node::shape::PlaceCover wholeCover = whole->getCover();
    EXPECT_GT(wholeCover.times, 0);
    EXPECT_GT(wholeCover.indices, 0u);
    whole.reset();
    ASSERT_EQ(memory.held(), before);

    // Each mesh is reserved for its copy and for the device's buffers, so that room for the
    // device's buffers of the whole tile leaves some of its meshes out, and only those.
    test::LogCapture log;
    auto others = std::optional(memory.hold(memory.budget() - before - wholeBytes));
    const auto part = meshesOf();
    others.reset();
    const auto kept = std::ranges::count(meshNamesOf(*part), "shapes");
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, roads);
    EXPECT_THAT(meshNamesOf(*part), Contains("names"));
    EXPECT_GT(part->getShortfall().meshBytes, 0u);
    EXPECT_EQ(part->getShortfall().pictureBytes, 0u);
    EXPECT_EQ(log.count("are left out: the meshes of the process hold"), 1u);
    EXPECT_EQ(part->getCover().times, wholeCover.times);
    EXPECT_GT(part->getCover().indices, 0u);
    EXPECT_LT(part->getCover().indices, wholeCover.indices) << "what is left out draws nothing";
    EXPECT_EQ(part->getCover().wholeIndices, wholeCover.indices) << "what it would draw whole";
    EXPECT_EQ(wholeCover.wholeIndices, wholeCover.indices);

    // With room again, the tile is whole.
    EXPECT_EQ(std::ranges::count(meshNamesOf(*meshesOf()), "shapes"), roads);
}

TEST_F(TileReaders, TheCopiesThatATilesZonesKeepForPickingAreCountedWithItsMeshes) {
    // 200 small squares, each a zone with a long text of details: what they keep for picking is
    // many times what they draw.
    const auto squares = [](bool zones) {
        std::vector<service::payload::Polygon> polygons;
        for (int square = 0; square < 200; ++square) {
            const double x = -80 + 8.0 * (square % 20);
            const double y = -80 + 8.0 * (square / 20);
            polygons.push_back({.style = kRedFill, .rings = {ringAround(x, y, x + 4, y + 4)}});
            if (zones) {
                polygons.back().zoneId = "z" + std::to_string(square);
                polygons.back().zoneDetails = std::string(1000, 'a');
            }
        }
        service::payload::TileWriter tile(service::payload::TileKind::Vector);
        tile.addPolygons("shapes", polygons);
        return tile.finish();
    };
    const std::string plain = squares(false);
    const std::string zoned = squares(true);
    const Reader reader = vectorReader();
    const auto read = [&](const std::string& body) {
        const auto shape = map.read(*reader, body);
        return shape ? shape : throw std::logic_error("no shape");
    };
    const auto settle = [&] { return settleWorkers(map.content()); };
    auto& memory = graphics::buffer::MeshMemory::process();
    const std::uint64_t before = memory.held();

    // Once the tile's own copy is let go, the plain squares hold only the device's buffers, and
    // the zones what their chunks keep for picking besides, for as long as their meshes live.
    auto shape = read(plain);
    ASSERT_TRUE(settle());
    const std::uint64_t drawn = memory.held() - before;
    ASSERT_THAT(meshNamesOf(*shape), ElementsAre("shapes"));
    shape = read(zoned);
    ASSERT_TRUE(settle());
    ASSERT_THAT(meshNamesOf(*shape), ElementsAre("shapes"));
    const std::uint64_t picking = memory.held() - before - drawn;
    EXPECT_GT(picking, 200u * 1000) << "each zone's details, in the chunk that picks it";
    EXPECT_EQ(map.pick(*shape->getMeshes().at(0), -38, -38).id, "z105");
    shape.reset();
    EXPECT_EQ(memory.held(), before) << "given back with the meshes";

    // Where there is room for the squares' meshes, and for half of one copy of their zones'
    // details, both are left out, and the tile says that it lacks the room of both.
    test::LogCapture log;
    auto others = std::optional(memory.hold(memory.budget() - before - 200 * 1000 / 2));
    EXPECT_THAT(meshNamesOf(*read(plain)), ElementsAre("shapes"));
    ASSERT_TRUE(settle());
    const auto part = read(zoned);
    others.reset();
    EXPECT_THAT(meshNamesOf(*part), IsEmpty());
    EXPECT_GT(part->getShortfall().meshBytes, picking);
    EXPECT_EQ(log.count("are left out: the meshes of the process hold"), 1u);

    // With room again, the tile is whole and its zones are picked.
    const auto whole = read(zoned);
    EXPECT_TRUE(whole->getShortfall().isWhole());
    ASSERT_THAT(meshNamesOf(*whole), ElementsAre("shapes"));
    EXPECT_EQ(map.pick(*whole->getMeshes().at(0), 74, -6).id, "z199");
}

TEST_F(TileReaders, TheLabelsOfATileKeepWithinWhatAPayloadAndTheLabelsOfTheProcessMayTake) {
    // 500 names of 24 letters along lines, 47 kB: each name is drawn as a row and as a column of
    // some 70 kB together, and keeps them compact in some 15 kB. The last five score highest.
    std::vector<service::payload::TileLabel> names;
    for (int name = 0; name < 500; ++name) {
        std::string text;
        for (int letter = 0; letter < 24; ++letter) {
            text += static_cast<char>('a' + (name * 7 + letter * 3) % 26);
        }
        const double y = -90 + 0.36 * name;
        const auto score = static_cast<std::uint16_t>(name < 495 ? 4 : 1000 + name);
        names.push_back({kPlainName, score, {text}, {{-80, y}, {0, y + 1}, {80, y}}, "n"});
    }
    service::payload::TileWriter tile(service::payload::TileKind::Vector,
                                      service::payload::Coordinates::Float32);
    tile.addPolylines("shapes", zigzagRoads(1, 10, kCasedRoad, 1.0 / 1024));
    tile.addLabels("names", names);
    const std::string body = tile.finish();
    const Reader reader = vectorReader();
    const auto read = [&] { return readShape(reader, body); };

    auto& memory = image::LabelMemory::process();
    const std::uint64_t before = memory.held();
    std::size_t kept = 0;
    std::uint64_t keptBytes = 0;
    {
        test::LogCapture log;
        const auto whole = read();
        const geometry::label::Labels* labels = namesOf(*whole);
        ASSERT_NE(labels, nullptr);
        kept = labels->labels.size();
        keptBytes = labels->bytes;
        EXPECT_GT(kept, 40u);
        EXPECT_LT(kept, 150u) << "a payload's labels keep within 2 MiB";
        EXPECT_LE(keptBytes, geometry::serialization::kMaxPayloadLabelBytes);
        EXPECT_GT(keptBytes, geometry::serialization::kMaxPayloadLabelBytes * 9 / 10);
        EXPECT_EQ(memory.held() - before, keptBytes) << "held while the labels live";
        EXPECT_EQ(whole->getHeld().labelBytes, keptBytes);
        EXPECT_TRUE(whole->getShortfall().isWhole());
        EXPECT_EQ(log.count("the labels of a tile may take 2097152 bytes: " +
                            std::to_string(500 - kept) + " labels are left out"),
                  1u);
        // Those left out are those placed last, and those kept stay in the payload's order.
        std::vector<std::int64_t> scores;
        for (const auto& label : labels->labels) {
            scores.push_back(label->getData().score);
        }
        EXPECT_THAT(scores, testing::IsSupersetOf({1495, 1496, 1497, 1498, 1499}));
        EXPECT_THAT(std::vector(scores.end() - 5, scores.end()),
                    ElementsAre(1495, 1496, 1497, 1498, 1499));
    }
    EXPECT_EQ(memory.held(), before) << "given back with the labels";

    // Where the labels of the process have no room for them, the labels alone are left out, and
    // those after the first that found none are not built; the tile says that it lacks what the
    // labels took up to that one and as much again for each of the 500 after it, up to what a
    // payload's labels may take. Where the room lacks even the records of the 500, none is built,
    // and the tile lacks those.
    const std::uint64_t records = 500 * geometry::serialization::kLabelRecordBytes;
    ASSERT_GT(keptBytes, records);
    const struct {
        const char* kind;
        std::uint64_t room;
        std::uint64_t leastLacked;
        std::uint64_t mostLacked;
    } shortRooms[] = {
        {"room for the records", records + (keptBytes - records) / 2,
         geometry::serialization::kMaxPayloadLabelBytes - 2 * keptBytes / kept,
         geometry::serialization::kMaxPayloadLabelBytes},
        {"no room for the records", keptBytes / 2, records, records},
    };
    for (const auto& c : shortRooms) {
        SCOPED_TRACE(c.kind);
        test::LogCapture log;
        auto others = std::optional(memory.hold(memory.budget() - before - c.room));
        const auto part = read();
        others.reset();
        EXPECT_EQ(namesOf(*part), nullptr);
        EXPECT_THAT(meshNamesOf(*part), Contains("shapes"));
        const std::uint64_t lacked = part->getShortfall().labelBytes;
        EXPECT_GE(lacked, c.leastLacked) << "a label is about the same as another";
        EXPECT_LE(lacked, c.mostLacked);
        EXPECT_GT(part->getShortfall().meshBytes, 0u)
            << "and its road's meshes, which reading it again reserves anew";
        EXPECT_EQ(part->getShortfall().pictureBytes, 0u);
        EXPECT_EQ(log.count("500 labels of tile 0/0/0, of " + std::to_string(lacked) +
                            " bytes, are left out: the labels of the process hold"),
                  1u)
            << "the line counts those built and those not";
        EXPECT_EQ(log.count("the labels of a tile may take"), 0u)
            << "none left out for the payload";
        EXPECT_EQ(memory.held(), before);
    }

    // With room again, the tile has them all.
    const auto again = read();
    ASSERT_NE(namesOf(*again), nullptr);
    EXPECT_EQ(namesOf(*again)->labels.size(), kept);
}

// Asked for again, a tile reserves every kind anew while its shape still holds what it kept: short
// of one kind, it lacks of every kind what reading it whole takes, its labels' images as they are
// laid out before they are kept compact. Read again with just that free, it comes whole.
TEST_F(TileReaders, ATileReadAgainInTheRoomThatItLacksKeepsWhatItDrewAndComesWhole) {
    service::payload::TileWriter tile(service::payload::TileKind::Vector,
                                      service::payload::Coordinates::Float32);
    tile.addPolylines("shapes", zigzagRoads(8, 10, kCasedRoad, 1.0 / 1024));
    tile.addLabels(
        "names", {{kPlainName, 4, {"the name of eight roads"}, {{-80, 0}, {0, 1}, {80, 0}}, "n"}});
    const std::string body = tile.finish();
    const Reader reader = vectorReader();
    const auto read = [&] { return readShape(reader, body); };
    auto& meshes = graphics::buffer::MeshMemory::process();
    auto& labels = image::LabelMemory::process();
    const auto leaveFree = [](base::concurrency::MemoryBudget& memory, std::uint64_t free) {
        return std::optional(memory.hold(memory.budget() - memory.held() - free));
    };

    const std::uint64_t meshesBefore = meshes.held();
    std::uint64_t indices = 0;
    {
        const auto whole = read();
        ASSERT_TRUE(whole->getShortfall().isWhole());
        ASSERT_NE(namesOf(*whole), nullptr);
        indices = whole->getCover().indices;
        ASSERT_GT(indices, 0u);
    }
    ASSERT_TRUE(settleWorkers(map.content()));
    ASSERT_EQ(meshes.held(), meshesBefore);

    const struct {
        const char* kind;
        base::concurrency::MemoryBudget* shortOf;
    } cases[] = {{"short of labels", &labels}, {"short of meshes", &meshes}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_TRUE(settleWorkers(map.content()));
        auto others = leaveFree(*c.shortOf, 0);
        const auto first = read();
        others.reset();
        ASSERT_TRUE(settleWorkers(map.content()));
        ASSERT_FALSE(first->getShortfall().isWhole());

        // Every budget full but for what the tile says that it lacks of it, while its shape lives.
        // Labels that found no room at all may find that they lack more: they are asked for again
        // in that.
        std::shared_ptr<scene::IShape> shape = first;
        for (int reading = 0; reading < 3 && !shape->getShortfall().isWhole(); ++reading) {
            SCOPED_TRACE(reading);
            const scene::node::shape::RoomShortfall lacked = shape->getShortfall();
            ASSERT_TRUE(settleWorkers(map.content()));
            auto otherMeshes = leaveFree(meshes, lacked.meshBytes);
            auto otherLabels = leaveFree(labels, lacked.labelBytes);
            const auto again = read();
            EXPECT_GE(again->getCover().indices, shape->getCover().indices)
                << "it keeps every road that it drew";
            if (namesOf(*shape) != nullptr) {
                EXPECT_NE(namesOf(*again), nullptr) << "and its name";
            }
            shape = again;
        }
        EXPECT_TRUE(shape->getShortfall().isWhole());
        EXPECT_EQ(shape->getCover().indices, indices);
        EXPECT_NE(namesOf(*shape), nullptr);
    }
}

// A tile whose labels find no room has those lay out their texts only until they pass the room
// left, so that nothing is laid out in vain; those not laid out still lack room, as much as those
// laid out took on average. Judged by those laid out alone, a tile of tall labels lacked one
// label's room, was asked for again once that came, and lacked it again.
TEST_F(TileReaders, ATileOfTallLabelsThatFindsNoRoomLacksTheRoomOfThemAllAndIsWholeOnceItIsFree) {
    std::vector<service::payload::TileLabel> labels;
    for (int label = 0; label < 3; ++label) {
        std::vector<std::string> lines;
        for (int line = 0; line < 20; ++line) {
            lines.push_back("line " + std::to_string(line) + " of a tall label");
        }
        labels.push_back({kPlainName, 4, lines, {{-60.0 + 60 * label, 0}}, "tall"});
    }
    service::payload::TileWriter tile(service::payload::TileKind::Vector,
                                      service::payload::Coordinates::Float32);
    tile.addLabels("names", labels);
    const std::string body = tile.finish();
    const Reader reader = vectorReader();
    const auto read = [&] { return readShape(reader, body); };
    const auto countOf = [](const scene::IShape& shape) {
        const geometry::label::Labels* labels = namesOf(shape);
        return labels ? labels->labels.size() : std::size_t{0};
    };

    auto& memory = image::LabelMemory::process();
    const std::uint64_t before = memory.held();
    const std::uint64_t whole = read()->getHeld().labelBytes;
    ASSERT_GT(whole, 3 * geometry::serialization::kLabelRecordBytes);
    ASSERT_LT(whole, geometry::serialization::kMaxPayloadLabelBytes);

    // Room for less than one of them, and for more than one but less than two.
    for (const std::uint64_t room : {whole / 6, whole / 2}) {
        SCOPED_TRACE(room);
        test::LogCapture log;
        auto others = std::optional(memory.hold(memory.budget() - before - room));
        const std::uint64_t lacked = read()->getShortfall().labelBytes;
        others.reset();
        EXPECT_EQ(lacked, whole) << "the three are alike, those not laid out as those laid out";
        EXPECT_EQ(memory.held(), before);

        // Asked for again once the room that it lacked is free, it finds it.
        others = memory.hold(memory.budget() - before - lacked);
        const auto again = read();
        EXPECT_EQ(countOf(*again), 3u);
        EXPECT_TRUE(again->getShortfall().isWhole());
    }
}

TEST_F(TileReaders, AReadOutlivesTheLastOwnerOfItsReader) {
    std::shared_ptr<IObject> answer;
    modelReader()->read(ByteArray::CopyOf(makeModelSample({})), nullptr,
                        [&](const auto& result) { answer = result; });
    map.content().removeTypeReader("models");
    ASSERT_TRUE(pumpUntil(map.content(), [&] { return answer != nullptr; }));
    EXPECT_EQ(dynamic_cast<scene::IShape&>(*answer).getMeshes().size(), 1u);
}

TEST_F(TileReaders, AClonesTypeEndsInExAndItCanRead) {
    const std::pair<Reader, std::string> cases[] = {
        {vectorReader(), makeVectorSample()},
        {map.add(ReaderFactory::CreateVyrTypeReaderToShape(&map.view(), "a")), makeVectorSample()},
        {rasterReader(), makeQuarteredPng()},
        {modelReader(), makeModelSample({})}};
    for (const auto& [reader, body] : cases) {
        const auto clone =
            std::dynamic_pointer_cast<reader::ITypeReader>(reader->memberwiseClone());
        EXPECT_EQ(clone->getContentType(), reader->getContentType().getName() + " ex");
        const auto shape = map.read(*clone, body);
        EXPECT_NE(shape, clone->getNullData());
    }
    EXPECT_EQ(buildingReader()->memberwiseClone(), nullptr);
}

TEST_F(TileReaders, TheGridHasTwoEdgesAndTheKeyOfEachTile) {
    const auto reader = map.add(MapReaderFactory::CreateFlatTileGridTypeReaderToShape(
        &map.view(), "map_grid", "lines", "names"));
    // "lines" is not in the set, so the edges get the default style: a cased, pale yellow line.
    const auto shape = map.read(*reader, "");
    ASSERT_THAT(meshNamesOf(*shape), ElementsAre("lines", "names"));
    const Picture picture = map.show({shape}, "vector");
    EXPECT_THAT(map.colorAt(picture, -100, -90), Not(IsColor(kWhite)));
    EXPECT_THAT(map.colorAt(picture, 90, 100), Not(IsColor(kWhite)));
    EXPECT_THAT(map.colorAt(picture, 100, 0), IsColor(kWhite));
    EXPECT_THAT(map.colorAt(picture, 0, -100), IsColor(kWhite));

    const auto labelOf = [&](const ReadingView::Shape& tile) {
        return labelsOf(*tile->getMeshes().at(1)).labels.at(0);
    };
    const auto widthOf = [&](const TileKey& key) {
        return labelOf(map.read(*reader, "", key))->getIcon()->getImage()->getWidth();
    };
    EXPECT_EQ(labelOf(shape)->getPosition(), map.toWorld(0, 0).xy());
    EXPECT_EQ(std::stoi(labelOf(map.read(*reader, "any"))->getData().id),
              std::stoi(labelOf(shape)->getData().id) + 1);
    EXPECT_GT(widthOf(kTile), 2 * widthOf({1, 0, 0})) << "the text is the key";
}

}  // namespace
}  // namespace orvex::content
