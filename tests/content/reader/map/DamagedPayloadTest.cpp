/*
 * Damaged copies of a valid payload are fed to the content readers, and the results are picked and
 * drawn. Each test hands a reader, a payload and an effect name to survive, which builds the
 * damaged bodies, has _readAll read them in batches, and draws each batch. The undamaged payload
 * is drawn first as a reference and read once more at the end through the same reader, so state
 * spoiled along the way shows up as a changed picture.
 */
#include <random>

#include "content/reader/map/MapReaderFactory.h"
#include "support/base/LogCapture.h"
#include "support/content/Loading.h"
#include "support/image/Texels.h"
#include "support/readers/Payloads.h"
#include "support/readers/ReadingView.h"

// These tests earn their keep under the sanitizers.

/// Whatever its lengths claim, no payload here may make a reader ask for this much at once. The
/// address sanitizer ends the program with a report on the first request beyond it.
extern "C" const char* __asan_default_options() {
    return "max_allocation_size_mb=256";
}

namespace orvex::service::payload {

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Coordinates.
void PrintTo(Coordinates coordinates, std::ostream* out) {
    switch (coordinates) {
        case Coordinates::Int8:
            *out << "Int8";
            return;
        case Coordinates::Int16:
            *out << "Int16";
            return;
        case Coordinates::Float32:
            *out << "Float32";
            return;
    }
    *out << "Coordinates" << int(coordinates);
}

}  // namespace orvex::service::payload

namespace orvex::content {
namespace {

using namespace testing;
using namespace orvex::test;
using namespace factory;
using service::payload::Coordinates;

constexpr int kMutationCount = 2000;
constexpr std::size_t kReadsAtOnce = 100;

constexpr const char* kLabelDocument =
    R"([{"category":"names","groups":[{"idType":"a","labelType":"point","labels":[)"
    R"({"id":"1","sid":"2","score":5,"x":126.97,"y":37.56,"dpNames":["A","B"],)"
    R"("dpNameStyleOffsets":[0,1],"transform":{"rotation":90,"translate":[1,2]},)"
    R"("badges":[{"id":"exit","text":"3"}]}]}]}])";

/// Changes one to four bytes, often to a value at the edge of a count or of a float.
std::string mutate(std::string payload, std::mt19937& random) {
    // As a little-endian float, the bytes 00 00 80 7F are infinity; as a signed count, four FF
    // bytes are -1.
    constexpr unsigned char kEdges[] = {0x00, 0x01, 0x7F, 0x80, 0xFF};
    for (int left = 1 + random() % 4; left > 0; --left) {
        // The payload must not be empty, or the modulo divides by zero. A position can come up
        // twice, and a byte can be replaced by itself, so a result may equal its source.
        const std::size_t at = random() % payload.size();
        payload[at] =
            static_cast<char>(random() % 2 ? random() : kEdges[random() % std::size(kEdges)]);
    }
    return payload;
}

class DamagedPayloads : public Test {
protected:
    /// Reads, picks and draws every truncation of `payload` and many mutations, then the payload.
    void survive(const ReadingView::Reader& reader, const std::string& payload,
                 const std::string& effect) {
        map.add(reader);
        std::vector<std::string> bodies;
        // Starts with the empty body and stops one byte short of the whole: three bytes give
        // lengths 0, 1 and 2.
        for (std::size_t length = 0; length < payload.size(); ++length) {
            bodies.push_back(payload.substr(0, length));
        }
        // Default seeding is fixed by the standard, so a failing mutation comes back on the next
        // run. Each mutation starts from the intact payload, so damage does not add up.
        std::mt19937 random;
        for (int i = 0; i < kMutationCount; ++i) {
            bodies.push_back(mutate(payload, random));
        }

        const auto sound = map.read(*reader, payload);
        const Picture before = map.show({sound}, effect);
        // A reference without red would make the final comparison pass on a blank picture; shapes
        // without meshes are excused.
        ASSERT_TRUE(sound->getMeshes().empty() || before.count(kRed) > 0);
        // The last batch may be shorter: 2250 bodies make 22 batches of 100 and one of 50.
        for (std::span rest(bodies); !rest.empty();) {
            const auto some = rest.first(std::min(kReadsAtOnce, rest.size()));
            rest = rest.subspan(some.size());
            map.show(_readAll(*reader, some), effect);
            ASSERT_THAT(map.gl().takeGLErrors(), IsEmpty());
        }
        // Catches an exhausted allocation that was caught and logged instead of ending the test.
        EXPECT_FALSE(log.contains("bad_alloc"));

        const auto shape = map.read(*reader, payload);
        EXPECT_NE(shape, reader->getNullData());
        EXPECT_EQ(map.show({shape}, effect).countDifferences(before), 0);
    }

    ReadingView::Reader tileReader() {
        return ReaderFactory::CreateVyrTypeReaderToShape(&map.view(), "tiles");
    }

    service::payload::Placement placement() const {
        const math::Vector3d center = map.toWorld(0, 0);
        return {{center.x, center.y, 0}, {5, 5, 1}};
    }

    // Declared before the log, and so destroyed after it. The readers are given a pointer to this
    // view.
    ReadingView map{{.size = 64}};
    LogCapture log;

private:
    std::vector<ReadingView::Shape> _readAll(reader::ITypeReader& reader,
                                             std::span<const std::string> bodies) {
        std::vector<ReadingView::Shape> shapes;
        for (const std::string& body : bodies) {
            reader.read(ByteArray::CopyOf(body), nullptr, [&](const auto& result) {
                // Answers are stored as they arrive, so their order need not match the bodies.
                shapes.push_back(std::dynamic_pointer_cast<scene::IShape>(result));
                for (const auto& mesh : shapes.back()->getMeshes()) {
                    if (mesh->getPhysicsModel()) {
                        map.pick(*mesh, 30, 35);
                    }
                }
            });
        }
        // Exactly one answer per body is expected, rejected bodies included.
        EXPECT_TRUE(pumpUntil(map.content(), [&] { return shapes.size() == bodies.size(); }));
        return shapes;
    }
};

class DamagedGeometry : public DamagedPayloads, public WithParamInterface<Coordinates> {};

// With the empty prefix, names read like DamagedGeometry.VectorTile/Int16, so PrintTo must give
// distinct texts of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(, DamagedGeometry,
                         Values(Coordinates::Int8, Coordinates::Int16, Coordinates::Float32),
                         [](const auto& info) { return PrintToString(info.param); });

TEST_P(DamagedGeometry, VectorTile) {
    survive(tileReader(), makeVectorSample(GetParam()), "vector");
}

TEST_P(DamagedGeometry, BuildingTile) {
    survive(tileReader(), makeBuildingSample(GetParam()), "building");
}

TEST_F(DamagedPayloads, RasterMeshTile) {
    survive(tileReader(), makeRasterMeshSample(placement()), "textured_mesh");
}

TEST_F(DamagedPayloads, Model) {
    survive(MapReaderFactory::CreateQsbTypeReaderToShape(&map.view(), solidImage(1, 1, kRed), "m"),
            makeModelSample(placement()), "textured_mesh");
}

TEST_F(DamagedPayloads, RasterTile) {
    survive(MapReaderFactory::CreateImageTypeReaderToTerrainTileShape(
                &map.view(), solidImage(1, 1, kRed), "raster", true),
            makeQuarteredPng(), "raster");
}

TEST_F(DamagedPayloads, LabelDocument) {
    survive(ReaderFactory::CreatePoiTypeReaderToShape(&map.view()), kLabelDocument, "vector");
}

}  // namespace
}  // namespace orvex::content
