// The one file of this program that replaces operator new, so that an allocation can fail.
#define ORVEX_REPLACES_OPERATOR_NEW
#include "support/base/FailingAllocation.h"

#include <gmock/gmock.h>
#include <json/writer.h>

#include <algorithm>
#include <memory>
#include <string>

#include "base/container/ByteArray.h"
#include "panorama/content/data/PanoramaResultBase.h"
#include "panorama/content/reader/WayscapeDocumentTypeReader.h"
#include "service/panorama/Panoramas.h"
#include "support/base/LogCapture.h"

namespace orvex::content::reader {
namespace {

using data::PanoramaResultBase;

std::string textOf(const Json::Value& document) {
    return Json::writeString(Json::StreamWriterBuilder(), document);
}

TEST(PanoramaReaders, AnAllocationThatFailsWhileAnAnswerIsReadMakesItAnAnswerWithNoData) {
    // The service's own answers, which read whole when memory is not short.
    const service::Panoramas panoramas({198098, 451998});
    const struct {
        const char* kind;
        std::shared_ptr<WayscapeReaderBase> reader;
        std::string text;
    } cases[] = {
        {"request", std::make_shared<WayscapeDocumentTypeReader>(nullptr),
         textOf(panoramas.info("101"))},
        {"search", std::make_shared<WayscapeRangeSearchDocumentTypeReader>(nullptr),
         textOf(panoramas.search({198098, 451998}, 100, 10))},
    };
    test::LogCapture log;
    for (const auto& [kind, reader, text] : cases) {
        const auto bytes = base::container::ByteArray::CopyOf(text);
        bool failed = true;
        for (long allowed = 0; failed; ++allowed) {
            log.clear();
            int answers = 0;
            std::shared_ptr<IObject> answer;
            {
                const test::FailingAllocation failing(allowed);
                EXPECT_NO_THROW(reader->read(bytes, nullptr,
                                             [&](const auto& record) {
                                                 ++answers;
                                                 answer = record;
                                             }))
                    << kind << " " << allowed;
                failed = failing.hasFailed();
            }
            // Answered once: with the record, or with the null record. A failure of ours is an
            // answer with no data, with one line, even where the JSON library took a number that
            // it had no memory to read for one that is not a number: never a bad answer.
            ASSERT_EQ(answers, 1) << kind << " " << allowed;
            const auto record = std::dynamic_pointer_cast<PanoramaResultBase>(answer);
            ASSERT_NE(record, nullptr) << kind << " " << allowed;
            const std::int32_t code = reader->getResultCode();
            if (record->getErrorCode() == PanoramaResultBase::kRead) {
                EXPECT_EQ(code, 0) << kind << " " << allowed;
                EXPECT_EQ(log.count("[E]"), 0u) << kind << " " << allowed;
            } else {
                EXPECT_TRUE(failed) << kind << " " << allowed;
                EXPECT_EQ(answer, reader->getNullData()) << kind << " " << allowed;
                EXPECT_EQ(code, 3) << kind << " " << allowed;
                EXPECT_EQ(log.count("could not be read: std::bad_alloc"), 1u)
                    << kind << " " << allowed;
            }
        }
    }
}

}  // namespace
}  // namespace orvex::content::reader
