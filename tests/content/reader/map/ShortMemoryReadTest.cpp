// The one file of this program that replaces operator new, so that an allocation can fail.
#define ORVEX_REPLACES_OPERATOR_NEW
#include "support/base/FailingAllocation.h"

#include <gmock/gmock.h>

#include <atomic>
#include <string>
#include <thread>

#include "content/reader/ITypeReader.h"
#include "content/reader/map/MapReaderFactory.h"
#include "geometry/label/ILabelsContainer.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/shape/IShape.h"
#include "support/base/LogCapture.h"
#include "support/content/Loading.h"
#include "support/readers/Payloads.h"
#include "support/readers/ReadingView.h"

namespace orvex::content {
namespace {

using namespace orvex::test;

/// Has the allocations of every thread but this one, where a reader decodes, fail from the N-th
/// on, `burst` of them, for as long as it lives.
class FailingBesideThisThread {
public:
    FailingBesideThisThread(long allowed, long burst) {
        _this = std::this_thread::get_id();
        _burst = burst;
        _left = allowed;
        FailingAllocation::alsoFails = [] {
            if (std::this_thread::get_id() == _this) {
                return false;
            }
            const long left = _left.fetch_sub(1);
            return left <= 0 && left > -_burst;
        };
    }
    ~FailingBesideThisThread() { FailingAllocation::alsoFails = nullptr; }
    FailingBesideThisThread(const FailingBesideThisThread&) = delete;
    FailingBesideThisThread& operator=(const FailingBesideThisThread&) = delete;

    static bool hasFailed() { return _left < 0; }

private:
    static inline std::thread::id _this;
    static inline long _burst = 1;
    static inline std::atomic<long> _left = -1;
};

/// How many labels `read` holds: those of a label document, or of every mesh of a tile's shape; -1
/// for what holds none.
long labelsOf(const std::shared_ptr<IObject>& read) {
    if (const auto container = std::dynamic_pointer_cast<geometry::label::ILabelsContainer>(read)) {
        return static_cast<long>(container->getLabels()->labels.size());
    }
    const auto shape = std::dynamic_pointer_cast<scene::IShape>(read);
    if (!shape) {
        return -1;
    }
    long count = 0;
    for (const auto& mesh : shape->getMeshes()) {
        if (const auto* labels =
                dynamic_cast<const geometry::label::ILabelsContainer*>(mesh.get())) {
            count += static_cast<long>(labels->getLabels()->labels.size());
        }
    }
    return count;
}

/// A tile keeps what a reader answers: what memory ran short for as it was read, once or for a
/// while, must be lacking, to be asked for again, never a tile with fewer labels than `bytes` hold.
void expectLackingOrWhole(ReadingView& map, const ReadingView::Reader& reader,
                          const std::string& bytes, long whole) {
    const LoadingOption option{.tileKey = ReadingView::kTile, .layerId = kLayerId};
    ASSERT_EQ(labelsOf(readAndWait(map.content(), *reader, bytes, option)), whole);
    for (const long burst : {1L, 1L << 40}) {
        int lacking = 0;
        for (long point = 0;; ++point) {
            const std::string at = std::to_string(point) + (burst > 1 ? " for a while" : " once");
            std::shared_ptr<IObject> read;
            bool failed = false;
            const LogCapture log;
            {
                const FailingBesideThisThread failing(point, burst);
                read = readAndWait(map.content(), *reader, bytes, option);
                failed = FailingBesideThisThread::hasFailed();
            }
            if (!failed) {
                EXPECT_EQ(labelsOf(read), whole) << at;
                break;
            }
            ASSERT_NE(read, nullptr) << at << ": no answer";
            if (read == reader::ShortOfMemory()) {
                // Said once, where memory ran short but once.
                if (burst == 1) {
                    EXPECT_EQ(log.count("for now: std::bad_alloc"), 1U) << at;
                }
                ++lacking;
                continue;
            }
            EXPECT_NE(read, reader->getNullData()) << at << ": read as no document";
            EXPECT_EQ(labelsOf(read), whole) << at << ": a tile cut short";
        }
        EXPECT_GT(lacking, 0) << (burst > 1 ? "for a while" : "once");
    }
}

TEST(LabelDocumentShortOfMemory, ADocumentThatMemoryRanShortForIsLackingOrWholeNeverCutShort) {
    ReadingView map{{.size = 64}};
    // Its numbers are whole: the JSON library reads one with a fraction that it had no memory for
    // as no number, and the document as bad bytes.
    const std::string document =
        R"([{"category": "names", "groups": [{"idType": "BUS", "labelType": "point", "labels": [)"
        R"({"id": "1", "sid": "1", "score": 9, "dpNames": ["Aa"]},)"
        R"({"id": "2", "sid": "2", "score": 8, "dpNames": ["Bb", "Cc"]},)"
        R"({"id": "3", "sid": "1", "score": 7, "dpNames": ["Dd"]}]}]}])";
    expectLackingOrWhole(
        map, map.add(factory::ReaderFactory::CreatePoiTypeReaderToShape(&map.view(), "ignored")),
        document, 3);
}

/// The labels of a tile's payload are read ahead of their build: a label that memory ran short
/// for there is no unreadable one, after which the chunk's labels would be passed over.
TEST(TilePayloadShortOfMemory, ATileThatMemoryRanShortForAsItsLabelsWereReadIsLackingOrWhole) {
    ReadingView map{{.size = 64}};
    service::payload::TileWriter tile(service::payload::TileKind::Vector,
                                      service::payload::Coordinates::Int16);
    tile.addLabels("names", {{kPlainName, 9, {"Aa"}, {{-50, 50}}, "a"},
                             {kPlainName, 8, {"Bb", "Cc"}, {{50, 50}}, "b"},
                             {kPlainName, 7, {"Main"}, {{-80, -50}, {80, -50}}, "c"}});
    expectLackingOrWhole(
        map, map.add(factory::ReaderFactory::CreateVyrTypeReaderToShape(&map.view(), "tiles")),
        tile.finish(), 3);
}

}  // namespace
}  // namespace orvex::content
