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
#include "support/content/Loading.h"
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

/// A tile keeps what a reader answers: a document that memory ran short for as it was read must
/// be lacking, to be asked for again, never a tile with fewer labels than the document holds.
TEST(LabelDocumentShortOfMemory, ADocumentThatMemoryRanShortForIsLackingOrWholeNeverCutShort) {
    ReadingView map{{.size = 64}};
    const ReadingView::Reader reader =
        map.add(factory::ReaderFactory::CreatePoiTypeReaderToShape(&map.view(), "ignored"));
    // Its numbers are whole: the JSON library reads one with a fraction that it had no memory for
    // as no number, and the document as bad bytes.
    const std::string document =
        R"([{"category": "names", "groups": [{"idType": "BUS", "labelType": "point", "labels": [)"
        R"({"id": "1", "sid": "1", "score": 9, "dpNames": ["Aa"]},)"
        R"({"id": "2", "sid": "2", "score": 8, "dpNames": ["Bb", "Cc"]},)"
        R"({"id": "3", "sid": "1", "score": 7, "dpNames": ["Dd"]}]}]}])";
    const auto labelsOf = [](const std::shared_ptr<IObject>& read) -> long {
        const auto container = std::dynamic_pointer_cast<geometry::label::ILabelsContainer>(read);
        return container ? static_cast<long>(container->getLabels()->labels.size()) : -1;
    };
    const LoadingOption option{.tileKey = ReadingView::kTile, .layerId = kLayerId};
    const long whole = labelsOf(readAndWait(map.content(), *reader, document, option));
    ASSERT_EQ(whole, 3);

    for (const long burst : {1L, 1L << 40}) {
        int lacking = 0;
        for (long point = 0;; ++point) {
            const std::string at = std::to_string(point) + (burst > 1 ? " for a while" : " once");
            std::shared_ptr<IObject> read;
            bool failed = false;
            {
                const FailingBesideThisThread failing(point, burst);
                read = readAndWait(map.content(), *reader, document, option);
                failed = FailingBesideThisThread::hasFailed();
            }
            if (!failed) {
                EXPECT_EQ(labelsOf(read), whole) << at;
                break;
            }
            ASSERT_NE(read, nullptr) << at << ": no answer";
            if (read == reader::ShortOfMemory()) {
                ++lacking;
                continue;
            }
            EXPECT_NE(read, reader->getNullData()) << at << ": read as no document";
            EXPECT_EQ(labelsOf(read), whole) << at << ": a tile cut short";
        }
        EXPECT_GT(lacking, 0) << (burst > 1 ? "for a while" : "once");
    }
}

}  // namespace
}  // namespace orvex::content
