/*
 * Parses an answer of the panorama service into a record and keeps a result code beside it. `read`
 * guards `_read` against running out of memory; `_read` tests the length, parses the text, looks
 * at the panorama count, then lets the derived reader build the record in `_makeRecord`. Answers
 * without data or with bad text share one null record, and answers without a panorama share one
 * empty record, both made with the reader. The code is set before the callback runs, so the
 * callback can ask for it.
 */
#include "panorama/content/reader/WayscapeDocumentTypeReader.h"

#include <new>
#include <string>

#include "common/Log.h"
#include "content/Json.h"

namespace orvex::content::reader {

namespace {

using data::PanoramaResultBase;

template <class Record>
std::shared_ptr<Record> recordWithCode(std::int32_t code) {
    auto record = std::make_shared<Record>();
    record->setErrorCode(code);
    return record;
}

}  // namespace

WayscapeReaderBase::WayscapeReaderBase(view::IRenderView* renderView, ContentType contentType,
                                       std::shared_ptr<PanoramaResultBase> nullData,
                                       std::shared_ptr<PanoramaResultBase> emptyData,
                                       std::size_t maxBytes)
    : TypeReaderBase(std::move(contentType)),
      _renderView(renderView),
      _maxBytes(maxBytes),
      _nullData(std::move(nullData)),
      _emptyData(std::move(emptyData)) {}

void WayscapeReaderBase::read(const std::shared_ptr<ByteArray>& bytes,
                              const std::shared_ptr<ICommand>&, ContentCallback callback) {
    // An answer that memory runs out for while it is read is one with no data, not a bad one.
    std::shared_ptr<IObject> answer;
    try {
        answer = _read(bytes.get());
    } catch (const std::bad_alloc& error) {
        common::log2Error(common::kCoreTag, "a panorama answer of type %s could not be read: %s",
                          getContentType().getName().c_str(), error.what());
        answer = _answer(WayscapeReadCode::NoData, _nullData);
    }
    // Outside the `try`, so that an exception from the callback is not taken for a failed read and
    // the callback is not called a second time.
    callback(answer);
}

std::shared_ptr<IObject> WayscapeReaderBase::_read(const ByteArray* bytes) {
    if (!bytes || bytes->getLength() < kShortestAnswer) {
        return _answer(WayscapeReadCode::NoData, _nullData);
    }
    // Tested before parsing, as the parsed document can take much more memory than its text.
    if (bytes->getLength() > _maxBytes) {
        common::log2Error(
            common::kCoreTag,
            "a panorama answer of type %s of %zu bytes is longer than the %zu that it "
            "may be; it is refused",
            getContentType().getName().c_str(), std::size_t{bytes->getLength()}, _maxBytes);
        return _answer(WayscapeReadCode::NoData, _nullData);
    }
    std::string reason;
    const std::optional<Json::Value> document = parseJson(*bytes, &reason);
    // Running out of memory shows here as the text of the reason. Throwing it again lets `read`
    // answer `NoData`; otherwise it would pass for `InvalidJson`, as if the service had sent bad
    // text.
    if (!document && reason == std::bad_alloc().what()) {
        throw std::bad_alloc();
    }
    if (!document || !document->isObject()) {
        // Both readers answer bad text with their null record, which no cache must take for an
        // answer that the service has no panorama here.
        return _answer(WayscapeReadCode::InvalidJson, _nullData);
    }
    const Json::Value& streetView = data::json::objectMember(*document, "street_view");
    std::string count;
    // The count is read as text, so the number 0 and the string "0" both match. Another count only
    // lets the reading go on: it is not compared with the entries that follow.
    if (streetView.isNull() || !data::json::readText(streetView, "cnt", count) || count == "0") {
        return _answer(WayscapeReadCode::NoPanorama, _emptyData);
    }
    std::shared_ptr<PanoramaResultBase> record = _makeRecord(streetView);
    // Null means that the object held nothing usable, which is answered as no panorama even though
    // the count was not 0.
    if (!record) {
        return _answer(WayscapeReadCode::NoPanorama, _emptyData);
    }
    record->setErrorCode(PanoramaResultBase::kRead);
    return _answer(WayscapeReadCode::Read, std::move(record));
}

std::shared_ptr<IObject> WayscapeReaderBase::_answer(WayscapeReadCode code,
                                                     std::shared_ptr<IObject> record) {
    _resultCode = code;
    return record;
}

void WayscapeReaderBase::release() {
    TypeReaderBase::release();
    _nullData.reset();
    _renderView = nullptr;
}

// Both fixed records have the type of a successful one, so a caller can treat each answer in the
// same way and tell them apart by the error code.
WayscapeDocumentTypeReader::WayscapeDocumentTypeReader(view::IRenderView* renderView)
    : WayscapeReaderBase(renderView, kContentType,
                         recordWithCode<data::WayscapeResult>(PanoramaResultBase::kNoData),
                         recordWithCode<data::WayscapeResult>(PanoramaResultBase::kNoPanorama),
                         kMaxBytes) {}

std::shared_ptr<PanoramaResultBase> WayscapeDocumentTypeReader::_makeRecord(
    const Json::Value& streetView) const {
    const Json::Value& street = data::json::objectMember(streetView, "street");
    if (street.isNull()) {
        return nullptr;
    }
    auto result = std::make_shared<data::WayscapeResult>();
    result->updateWithJsonValue(street);
    // A record without a usable id can be neither shown nor asked for again.
    const std::string& id = result->getPanoId();
    // The comparison is of text, so an id given as the number 0 is refused as well.
    if (id.empty() || id == scene::panorama::INVALID_PANOID) {
        return nullptr;
    }
    return result;
}

WayscapeRangeSearchDocumentTypeReader::WayscapeRangeSearchDocumentTypeReader(
    view::IRenderView* renderView)
    : WayscapeReaderBase(
          renderView, kContentType,
          recordWithCode<data::WayscapeRangeSearchResult>(PanoramaResultBase::kNoData),
          recordWithCode<data::WayscapeRangeSearchResult>(PanoramaResultBase::kNoPanorama),
          kMaxBytes) {}

std::shared_ptr<PanoramaResultBase> WayscapeRangeSearchDocumentTypeReader::_makeRecord(
    const Json::Value& streetView) const {
    // A panorama without a usable id would only lead to another search.
    auto result = std::make_shared<data::WayscapeRangeSearchResult>();
    // A list with no usable entry still gives a record, with a count of 0, so it is answered as
    // read and not as no panorama.
    result->readUsable(streetView);
    return result;
}

}  // namespace orvex::content::reader
