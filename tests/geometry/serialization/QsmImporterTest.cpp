/*
 * Feeds models to the qsm importer and checks the meshes, materials and textures that come out.
 * Payloads are hexadecimal listings where a test needs exact or broken bytes, and otherwise come
 * from a writer that hands out the numbers by which later chunks refer to earlier ones. Bad input
 * ends in one of three ways, which the tests keep apart: no shape data, an exception, or a model
 * that lacks the bad part. The last test goes on to turn a model into a shape.
 */
#include "geometry/serialization/IImporter.h"
#include "geometry/serialization/SerializationFactory.h"
#include "geometry/serialization/qsm/QsmShapeData.h"
#include "graphics/buffer/IIndexBuffer.h"
#include "graphics/buffer/VertexComponentPreset.h"
#include "graphics/renderable/IRenderable.h"
#include "image/ImageData.h"
#include "support/Paths.h"
#include "support/base/LogCapture.h"
#include "support/base/TempDirectory.h"
#include "support/base/Throws.h"
#include "support/readers/CountedRequest.h"
#include "support/readers/Payloads.h"
#include "support/readers/ReadingView.h"

namespace orvex::geometry::serialization::qsm {
namespace {

using namespace testing;
using namespace orvex::test;
using service::payload::ModelWriter;

// Sixteen bytes: a tag of four letters and three 32-bit numbers, lowest byte first.
const std::string kHeader = "'qsmx' 01000000 02000000 03000000";

/// A mesh chunk up to its vertices, at (100, 2, 0), scaled by (2, 2, 1) and turned by half a turn.
std::string meshHead(const std::string& layoutStrideAndLengths) {
    // The caller gives the layout and stride in two bytes each, then the byte lengths of the
    // vertices and the indices in four each. The 96 digits are 48 filler bytes, and no expectation
    // rests on them.
    return "0100 ffff" + layoutStrideAndLengths + std::string(96, 'e') +
           "0000000000005940 0000000000000040 0000000000000000"
           "0000000000000040 0000000000000040 000000000000f03f"
           "00000000 00000000 0000803f 00000000";
}

std::shared_ptr<QsmShapeData> import(const std::string& payload, bool keepTextureData = false) {
    const auto importer = factory::SerializationFactory::CreateQsmImporter(keepTextureData);
    importer->import(ByteArray::CopyOf(payload), nullptr);
    // The cast is unchecked and relies on this importer making no other type of shape data. A null
    // result stays null, which is how a refused payload shows.
    return std::static_pointer_cast<QsmShapeData>(importer->getShapeData());
}

TEST(QsmImporter, ReadsEveryChunkOfAHandWrittenModel) {
    const std::string png = makePng(3, 2, image::PixelFormat::RGB, kRed);
    // The listing ends in fdff, which is -3 in 16 signed bits. It takes the place of the first two
    // bytes of the tile chunk, cut off by substr, and so becomes the texture's id.
    const std::string payload =
        fromListing(kHeader + meshHead("0400 0800 10000000 04000000") +
                    "ffff 0200 0300 0000  0400 0500 0600 0000  0100 0000"
                    "0900"  // Not a chunk.
                    "0200 0100 ffff 0100  0100 0100 00000000 00000000 00000000"
                    "    0000803f 00000040 00002041 0200'id'"
                    "0300 ffff 0100 07000000 0000803f 0200 feff 0100 0500 0900"
                    "0500 0100 0100 0100 0000 0200"
                    "0400 ffff ffffffffffffffff fdff") +
        tileChunk(0, png).substr(2);
    const auto model = import(payload, /*keepTextureData=*/true);

    EXPECT_EQ(model->getPosition(), math::Vector3d(100, 2, 0));
    EXPECT_EQ(model->getScale(), math::Vector3d(2, 2, 1));
    EXPECT_EQ(model->getOrientation(), math::Quaterniond(0, 0, 1, 0));

    ASSERT_EQ(model->getGeometryLength(), 1u);
    const VectorData& mesh = model->getGeometry(0);
    // Sixteen bytes of vertices at a stride of 8 make two vertices, (-1, 2, 3) and (4, 5, 6). The
    // minimum expected below is the lesser of these.
    EXPECT_THAT(mesh.components,
                ElementsAre(FieldsAre(graphics::buffer::VertexComponentPreset::GetPs4(), _, 2)));
    EXPECT_THAT(elementsOf<std::uint16_t>(*mesh.indices), ElementsAre(1, 0));
    EXPECT_EQ(mesh.min, math::Vector3d(-1, 2, 3));
    EXPECT_THAT(mesh.renderables, ElementsAre(FieldsAre(0, 2, 1, PrimitiveMode::Lines)));
    EXPECT_EQ(mesh.entities.at(0).max, math::Vector3d(1, 2, 10));
    EXPECT_EQ(mesh.entities[0].data->asText(), "id");
    // The listing holds the pairs (-2, 1) and (5, 9), and the model splits them into a list of
    // first and a list of second values.
    EXPECT_THAT(model->getMaterial(0), FieldsAre(ElementsAre(-2, 5), ElementsAre(1, 9)));

    const TextureData& texture = model->getTexture(0);
    EXPECT_EQ(texture.id, -3);
    EXPECT_EQ(texture.image->getPixelFormat(), image::PixelFormat::RGB565);
    EXPECT_EQ(texture.data->asText(), png);
    // Without the flag the encoded bytes are not kept beside the decoded image.
    EXPECT_EQ(import(payload)->getTexture(0).data, nullptr);

    // This empties the model's lists, so the references mesh and texture must not be used after
    // it.
    model->_doremoveReference();
    EXPECT_EQ(model->getGeometryLength() + model->getMaterialLength() + model->getTextureLength(),
              0u);
}

TEST(QsmImporter, RejectsWhatItCannotRead) {
    // A header without chunks is a valid, empty model, unlike the foreign tag below, which gives
    // no model at all.
    EXPECT_EQ(import(fromListing(kHeader))->getGeometryLength(), 0u);
    EXPECT_EQ(import("qsmy" + std::string(12, '\0')), nullptr);
    EXPECT_THAT([] { import(fromListing(kHeader + meshHead("0300 0800 00000000 00000000"))); },
                ThrowsText<std::runtime_error>("Unkown semantic type"));
    // Read as signed numbers, the lengths f8ffffff and feffffff are -8 and -2, and the texture
    // claims ffffffff bytes where one follows. They must fail as an overflow, not wrap around and
    // pass the bounds check.
    for (const std::string& chunk :
         {meshHead("0400 0800 f8ffffff 00000000"), meshHead("0400 0800 00000000 feffffff"),
          std::string("0400 0000 0000000000000000 0100 ffffffff 00")}) {
        EXPECT_THAT([&] { import(fromListing(kHeader + chunk)); },
                    ThrowsText<std::out_of_range>("buffer overflow"));
    }
}

TEST(QsmImporter, AModelIsRefusedBeforeTheTextureThatTakesItPastItsBudgetIsDecoded) {
    // Its header claims 2048 x 2048 in RGB, 12,582,912 bytes; its data ends at once.
    const std::string claim = readFile(fixturePath("image/claims-2048.jpg"));
    const std::string small = makePng(1, 1, image::PixelFormat::RGB, kRed);
    const auto modelOf = [](const std::vector<std::string>& files) {
        ModelWriter writer({});
        for (const std::string& file : files) {
            writer.addTexture(file);
        }
        return writer.finish();
    };

    // Many textures fit if together they do.
    std::vector<std::string> files(100, small);
    // 21 claims of 12,582,912 bytes and 100 images of 3 bytes come to 264,241,452, which is below
    // the limit of 268,435,456. The claims fail to decode but still count as textures, hence 121.
    files.insert(files.end(), 21, claim);
    EXPECT_EQ(import(modelOf(files))->getTextureLength(), 121u);

    // Capturing starts after the first import, whose failed decodes would otherwise be counted
    // too.
    LogCapture log;
    // 21 claims and a small texture fit; the 22nd claim does not.
    std::vector<std::string> past = {small};
    past.insert(past.end(), 21, claim);
    past.insert(past.end(), {small, claim, small});
    // The message gives the sum at which reading stopped: 22 claims are 276,824,064 bytes, and the
    // two small images before the last claim add 3 each.
    EXPECT_THAT([&] { import(modelOf(past)); },
                ThrowsText<std::length_error>("the images of a payload take 276824070 bytes or "
                                              "more, past the 268435456 that one may take"));
    // Only the claims before it were decoded, and failed.
    EXPECT_EQ(log.lines().size(), 21u);
}

TEST(QsmImporter, AnImportLooksAtItsRequestBeforeEachChunkAndStopsOnceItIsCancelled) {
    ModelWriter writer({});
    for (int i = 0; i < 5; ++i) {
        writer.addTexture(makePng(4, 4, image::PixelFormat::RGB, kRed));
    }
    const auto bytes = ByteArray::CopyOf(writer.finish());
    const auto importFor = [&](const std::shared_ptr<CountedRequest>& request) {
        const auto importer = factory::SerializationFactory::CreateQsmImporter(false, request);
        importer->import(bytes, nullptr);
        return std::static_pointer_cast<QsmShapeData>(importer->getShapeData());
    };
    const auto whole = std::make_shared<CountedRequest>();
    EXPECT_EQ(importFor(whole)->getTextureLength(), 5u);
    // A lower bound, since the importer may ask more often than once a texture.
    EXPECT_GE(whole->asked(), 5);
    // Asked before each of the first three textures.
    EXPECT_EQ(importFor(std::make_shared<CountedRequest>(3))->getTextureLength(), 2u);
}

TEST(QsmImporter, AModelIsRefusedForATextureLongerThanItMayBeAndKeepsOneThatFindsNoRoomAsLacking) {
    const std::string longer = readFile(fixturePath("image/claims-8192.jpg"));
    const std::string small = makePng(2, 2, image::PixelFormat::RGB, kRed);
    const auto modelOf = [](const std::string& file) {
        ModelWriter writer({});
        writer.addTexture(file);
        return writer.finish();
    };
    EXPECT_THAT(
        [&] { import(modelOf(longer)); },
        ThrowsText<std::length_error>(
            "a model's texture of 8192 x 8192 is longer than the 2048 a side that it may be"));

    // 2 x 2 in RGB, packed: its bitmap, its copy and its texture take 12 + 8 + 8 bytes.
    image::PictureMemory& memory = image::PictureMemory::process();
    // Leaves 27 bytes free in the memory shared by the whole process, one fewer than the 28
    // needed. The optional keeps the hold until it is reset, and a picture taken or freed
    // elsewhere in the meantime would upset the sum.
    auto others = std::optional(memory.hold(memory.budget() - memory.held() - 27));
    test::LogCapture log;
    const auto lacking = import(modelOf(small));
    // Gives the room back, without which the second import of the same model below would lack it
    // too.
    others.reset();
    ASSERT_EQ(lacking->getTextureLength(), 1u);
    // The texture keeps its place in the model without an image, and its room records how many
    // bytes were wanted.
    EXPECT_EQ(lacking->getTexture(0).image, nullptr);
    EXPECT_TRUE(lacking->getTexture(0).room.lacked);
    EXPECT_EQ(lacking->getTexture(0).room.bytes, 28u);
    EXPECT_EQ(log.count("a model's texture of 2 x 2 would take the pictures past the 536870912 "
                        "bytes that they may take together, and is not decoded"),
              1u);

    const auto whole = import(modelOf(small));
    ASSERT_EQ(whole->getTextureLength(), 1u);
    EXPECT_NE(whole->getTexture(0).image, nullptr);
    EXPECT_FALSE(whole->getTexture(0).room.lacked);
}

TEST(QsmImporter, LeavesOutUnsafeMeshesAndRangesButKeepsTheNumbering) {
    // These strides are 0, 4 and 12, while the first test reads the same layout at a stride of 8.
    for (const char* stride : {"0000", "0400", "0c00"}) {
        const std::string head = meshHead(std::string("0400") + stride + "00000000 00000000");
        EXPECT_EQ(import(fromListing(kHeader + head))->getGeometryLength(), 0u) << stride;
    }

    ModelWriter writer({});
    // Three meshes are bad: the first has an index past the square's vertices, the second one
    // index more than 65535, and the third one vertex more. The fourth is sound, and later chunks
    // must still find it by the number it was given.
    writer.addMesh(squareVertices(), {0, 1, 4});
    writer.addMesh(squareVertices(), std::vector<std::uint16_t>(65536));
    writer.addMesh(std::vector<service::payload::TexturedVertex>(65536), {});
    const auto sound = writer.addMesh(squareVertices(), squareIndices());
    // The numbers run past both ends of the meshes written. Each good range starts at its mesh's
    // own number, so the offset that survives tells which mesh it was meant for.
    for (const std::uint16_t mesh : {0, 1, 2, 3, 4, 5}) {
        writer.addEntities(mesh, {{4, 3}, {mesh, 1}});
        // In 16 bits, 65535 + 3 wraps around to 2, which would pass as lying within the mesh, so
        // the end has to be computed in a wider type.
        writer.addRenderable(mesh, 0, 65535, 3);
        writer.addRenderable(mesh, 0, mesh, 2);
    }
    const auto model = import(writer.finish());
    ASSERT_EQ(model->getGeometryLength(), 1u);
    EXPECT_THAT(model->getGeometry(0).entities,
                ElementsAre(Field(&EntityData::indexOffset, sound)));
    EXPECT_THAT(model->getGeometry(0).renderables,
                ElementsAre(Field(&RenderableData::indexOffset, sound)));
}

TEST(QsmImporter, TheRenderablesOfAModelDrawTheIndicesReadBeforeThemFourTimesAtMost) {
    ModelWriter writer({});
    const auto first = writer.addMesh(squareVertices(), squareIndices());
    // Six indices have been read so far, which allows 24 to be drawn: four of these five fit and
    // the fifth is left out.
    for (int i = 0; i < 5; ++i) {
        writer.addRenderable(first, ModelWriter::kNoMaterial, 0, 6);
    }
    writer.addMesh(squareVertices(), std::vector<std::uint16_t>(65536));  // Left out.
    const auto second = writer.addMesh(squareVertices(), squareIndices());
    // With the second square 12 indices are read and 48 allowed. The mesh left out adds nothing to
    // that. These four bring the 24 drawn so far to exactly 48, so the first mesh ends up with 4 +
    // 1 = 5 renderables.
    for (const auto mesh : {first, second, second, second}) {
        writer.addRenderable(mesh, ModelWriter::kNoMaterial, 0, 6);
    }
    // One index more would pass 48, so this one is left out, while the empty one after it costs
    // nothing and stays.
    writer.addRenderable(second, ModelWriter::kNoMaterial, 0, 1);
    writer.addRenderable(second, ModelWriter::kNoMaterial, 0, 0);

    LogCapture log;
    const auto model = import(writer.finish());
    ASSERT_EQ(model->getGeometryLength(), 2u);
    EXPECT_EQ(model->getGeometry(0).renderables.size(), 5u);
    EXPECT_THAT(
        model->getGeometry(1).renderables,
        ElementsAre(Field(&RenderableData::indexCount, 6), Field(&RenderableData::indexCount, 6),
                    Field(&RenderableData::indexCount, 6), Field(&RenderableData::indexCount, 0)));
    EXPECT_THAT(log.lines(), ElementsAre("[E][ZelCore] a model draws its 12 indices at most 4 "
                                         "times: 2 renderables of 7 indices are left out, and "
                                         "the rest draw 48"));
}

TEST(QsmShapeData, MaterialsShareTheirTexturesAndTheFirstStays) {
    ReadingView map({.size = 64});
    ModelWriter writer({});
    // 65535 indices are the most that a mesh may have; one more and it would be left out.
    const auto mesh = writer.addMesh(squareVertices(), std::vector<std::uint16_t>(65535));
    const auto broken = writer.addTexture("not an image");
    const auto large = writer.addTexture(makeQuarteredPng());
    const auto small = writer.addTexture(makePng(1, 1, image::PixelFormat::RGB, kRed));
    // The entries 0 and 9 and the broken image yield no texture, so the large one is the first
    // that can be used. The small one after it must not replace it.
    writer.addRenderable(mesh, writer.addMaterial({0, 9, broken, large, small}), 0, 3);
    writer.addRenderable(mesh, writer.addMaterial({large}), 0, 2, ModelWriter::Primitive::Lines);
    writer.addRenderable(mesh, ModelWriter::kNoMaterial, 0, 3);
    // Only two materials are written so far, so 9 names none. The part is still drawn, without a
    // texture, just like the one that asks for no material.
    writer.addRenderable(mesh, 9, 0, 3);
    // The mesh has no indices, so a range of three lies outside it and is left out, while the mesh
    // itself stays.
    writer.addRenderable(writer.addMesh(squareVertices(), {}), 1, 0, 3);

    const auto shape = toShape(*import(writer.finish()), map.view());
    const scene::IMesh& made = *shape->getMeshes().at(0);
    EXPECT_EQ(made.getIndices()->getCount(), 65535u);
    EXPECT_EQ(diffuseOf(made, 0)->getWidth(), 32u);
    // Compares pointers: two materials that name the same texture must share one object rather
    // than load it twice.
    EXPECT_EQ(diffuseOf(made, 1), diffuseOf(made, 0));
    EXPECT_EQ(made.getRenderables()[1]->getPrimitiveType(), graphics::PrimitiveType::Lines);
    EXPECT_EQ(diffuseOf(made, 2), nullptr);
    EXPECT_EQ(diffuseOf(made, 3), nullptr);
    EXPECT_THAT(made.getChunks(), IsEmpty());
    EXPECT_THAT(shape->getMeshes().at(1)->getRenderables(), IsEmpty());
}

}  // namespace
}  // namespace orvex::geometry::serialization::qsm
