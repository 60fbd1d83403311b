/*
 * Feeds texts to the readers of a single panorama and of a panorama search, and checks the result
 * code, the record that the callback gets and the lines logged. A read ends in a new record with
 * code 0, in the reader's empty record with code 2, or in its null record with code 1 or 3. Those
 * two records belong to the reader and are recognised by identity, so the tests fetch them from it
 * and compare pointers.
 */
#include "panorama/content/reader/WayscapeDocumentTypeReader.h"

#include <gmock/gmock.h>

#include "support/base/LogCapture.h"

namespace orvex::content::reader {
namespace {

using data::PanoramaResultBase;
using data::WayscapeRangeSearchResult;
using data::WayscapeResult;

/// Reads `text` and returns the one record that the callback got.
template <class Reader>
std::shared_ptr<IObject> readOnce(Reader& reader, const std::string& text) {
    // The callback writes to these locals by reference, which relies on read() answering before it
    // returns. The count catches a reader that answers twice or not at all.
    int calls = 0;
    std::shared_ptr<IObject> answer;
    reader.read(base::container::ByteArray::CopyOf(text), nullptr,
                [&](const std::shared_ptr<IObject>& object) {
                    ++calls;
                    answer = object;
                });
    EXPECT_EQ(calls, 1) << text;
    return answer;
}

// The brackets are balanced, so the text is well formed and is refused for its depth alone.
const std::string kDeep = std::string(5000, '[') + std::string(5000, ']');

TEST(WayscapeDocumentTypeReader, AnswersEachKindOfDocumentWithItsCodeAndRecord) {
    WayscapeDocumentTypeReader reader(nullptr);
    // The code before anything was read, which differs from those that the reads below leave.
    EXPECT_EQ(reader.getResultCode(), 6);
    const auto null = reader.getNullData();
    const auto empty = reader.getEmptyData();
    const struct {
        std::string text;
        int code;
        std::shared_ptr<IObject> record;  ///< Null for a new record.
    } cases[] = {
        {"x", 3, null},
        {"", 3, null},
        {"{not json", 1, null},
        {kDeep, 1, null},
        {"[1, 2]", 1, null},
        {R"({"other": 1})", 2, empty},
        {R"({"street_view": 5})", 2, empty},
        {R"({"street_view": {"cnt": 0, "street": {"id": "1"}}})", 2, empty},
        {R"({"street_view": {"cnt": "0", "street": {"id": "1"}}})", 2, empty},
        {R"({"street_view": {"cnt": {}, "street": {"id": "1"}}})", 2, empty},
        {R"({"street_view": {"cnt": 1}})", 2, empty},
        {R"({"street_view": {"cnt": 1, "street": "7"}})", 2, empty},
        {R"({"street_view": {"cnt": 1, "street": {"id": "0"}}})", 2, empty},
        {R"({"street_view": {"cnt": 1, "street": {"addr": "no id"}}})", 2, empty},
        {R"(/* lenient */ {"street_view": {"cnt": 0.0, "street": {"id": "1"}}})", 0, nullptr},
        {R"({"street_view": {"cnt": 1, "street": {"id": 42}}})", 0, nullptr},
    };
    // One reader serves all the cases, so each read must also replace the code that the previous
    // one left.
    for (const auto& c : cases) {
        const auto answer = readOnce(reader, c.text);
        // The message is cut to 60 characters, since the deeply nested case alone has 10000.
        EXPECT_EQ(reader.getResultCode(), c.code) << c.text.substr(0, 60);
        if (c.record) {
            EXPECT_EQ(answer, c.record) << c.text.substr(0, 60);
        } else {
            const auto result = std::dynamic_pointer_cast<WayscapeResult>(answer);
            // A successful read must give a record of its own, not one of the two that the reader
            // shares. It is an ASSERT because the next line dereferences the result.
            ASSERT_TRUE(result && result != null && result != empty) << c.text;
            EXPECT_EQ(result->getErrorCode(), 0);
        }
    }
    // The null record always says 3, even where the reader's code is 1 for malformed text, so the
    // two kinds of failure are told apart by the reader and not by the record.
    EXPECT_EQ(std::dynamic_pointer_cast<PanoramaResultBase>(null)->getErrorCode(), 3);
    EXPECT_EQ(std::dynamic_pointer_cast<PanoramaResultBase>(empty)->getErrorCode(), 2);
}

TEST(WayscapeDocumentTypeReader, AnAnswerLongerThanItsKindMayBeIsRefusedAsOneWithNoData) {
    const std::string answer = R"({"street_view": {"cnt": 1, "street": {"id": "42"}}})";
    const std::string list = R"({"street_view": {"cnt": 1, "streetList": [{"id": "42"}]}})";
    // Trailing spaces leave the JSON as it is while the text grows. The length must not be below
    // the document's size, as the unsigned subtraction would wrap around.
    const auto padded = [](const std::string& document, std::size_t length) {
        return document + std::string(length - document.size(), ' ');
    };
    WayscapeDocumentTypeReader reader(nullptr);
    WayscapeRangeSearchDocumentTypeReader search(nullptr);
    test::LogCapture log;
    // Exactly at the bound the text is still read; the same document with one more space is
    // refused below.
    EXPECT_NE(readOnce(reader, padded(answer, WayscapeDocumentTypeReader::kMaxBytes)),
              reader.getNullData());
    EXPECT_NE(readOnce(search, padded(list, WayscapeRangeSearchDocumentTypeReader::kMaxBytes)),
              search.getNullData());
    EXPECT_TRUE(log.lines().empty());

    EXPECT_EQ(readOnce(reader, padded(answer, WayscapeDocumentTypeReader::kMaxBytes + 1)),
              reader.getNullData());
    EXPECT_EQ(reader.getResultCode(), 3);
    EXPECT_EQ(readOnce(search, padded(list, WayscapeRangeSearchDocumentTypeReader::kMaxBytes + 1)),
              search.getNullData());
    EXPECT_EQ(search.getResultCode(), 3);
    // One line for each of the two refusals, and none for the two answers that fitted.
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.count("a panorama answer of type jsonWayscape of 65537 bytes is longer than the "
                        "65536"),
              1u);
}

TEST(WayscapeRangeSearchDocumentTypeReader, GivesTheListAndItsNullRecordForBadText) {
    WayscapeRangeSearchDocumentTypeReader reader(nullptr);
    EXPECT_EQ(readOnce(reader, "{bad"), reader.getNullData());
    EXPECT_EQ(reader.getResultCode(), 1);
    // Having no panoramas is an answer of its own kind, with the empty record and code 2, unlike
    // the malformed text above.
    EXPECT_EQ(readOnce(reader, R"({"street_view": {"cnt": "0"}})"), reader.getEmptyData());
    EXPECT_EQ(reader.getResultCode(), 2);

    const auto list = std::dynamic_pointer_cast<WayscapeRangeSearchResult>(readOnce(
        reader, R"({"street_view": {"cnt": 3, "streetList": [{"id": "7"}, {"id": "0"}, {}]}})"));
    ASSERT_TRUE(list);
    EXPECT_EQ(reader.getResultCode(), 0);
    ASSERT_EQ(list->getCount(), 1) << "panoramas without an id lead nowhere";
    EXPECT_EQ(list->getResult(0)->getPanoId(), "7");

    const auto unlisted = std::dynamic_pointer_cast<WayscapeRangeSearchResult>(
        readOnce(reader, R"({"street_view": {"cnt": 2, "streetList": {}}})"));
    // An object in place of the list counts as a list with nothing in it: the answer is a new
    // record with code 0, not the empty record.
    ASSERT_TRUE(unlisted);
    EXPECT_EQ(unlisted->getCount(), 0);
    EXPECT_EQ(reader.getResultCode(), 0);

    // After the release the null record is gone while the empty one remains.
    reader.release();
    EXPECT_EQ(reader.getNullData(), nullptr);
    EXPECT_NE(reader.getEmptyData(), nullptr);
}

// Panoramas that lead nowhere take no room of the search's bound: a list that begins with more of
// them than the bound still finds those after them, and the line counts only what it dropped.
TEST(WayscapeRangeSearchDocumentTypeReader, KeepsTheFirstUsablePanoramasWhateverComesBeforeThem) {
    WayscapeRangeSearchDocumentTypeReader reader(nullptr);
    const std::size_t bound = WayscapeRangeSearchResult::kMaxResults;
    std::string list;
    // 48 unusable entries in turn: without an id, with an empty id and with the id "0". They
    // outnumber the bound of 16 threefold.
    for (std::size_t i = 0; i < 3 * bound; ++i) {
        list += i % 3 == 0 ? R"({}, )" : i % 3 == 1 ? R"({"id": ""}, )" : R"({"id": "0"}, )";
    }
    // 20 usable panoramas, p1 to p20, each followed by an unusable one, so that the two kinds also
    // alternate.
    for (std::size_t i = 1; i <= bound + 4; ++i) {
        list += R"({"id": "p)" + std::to_string(i) + R"("}, {"id": "0"}, )";
    }
    // The last entry has no comma after it, which closes the list properly.
    list += R"({"addr": "no id"})";

    const test::LogCapture log;
    // The cnt of 1 is no limit: 16 panoramas are kept in spite of it.
    const auto found = std::dynamic_pointer_cast<WayscapeRangeSearchResult>(
        readOnce(reader, R"({"street_view": {"cnt": 1, "streetList": [)" + list + "]}}"));
    ASSERT_TRUE(found);
    ASSERT_EQ(found->getCount(), static_cast<std::int32_t>(bound));
    for (std::int32_t i = 0; i < found->getCount(); ++i) {
        EXPECT_EQ(found->getResult(i)->getPanoId(), "p" + std::to_string(i + 1));
    }
    // 20 usable ones less the 16 kept make 4. The 48 unusable entries in front, the 20 in between
    // and the last one are not counted.
    EXPECT_EQ(log.count("a panorama search lists 4 panoramas past the 16"), 1u);
    EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
}  // namespace orvex::content::reader
