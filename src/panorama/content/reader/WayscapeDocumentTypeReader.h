#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "content/reader/TypeReaderBase.h"
#include "panorama/content/data/WayscapeResult.h"

namespace orvex::view {
class IRenderView;
}

namespace orvex::content::reader {

/// The outcome of a reader's last read.
enum class WayscapeReadCode : std::int32_t {
    Read = 0,         ///< A document with at least one panorama.
    InvalidJson = 1,  ///< Not a JSON object.
    NoPanorama = 2,   ///< A document without a panorama.
    NoData = 3,       ///< Fewer than two bytes, or more than the reader takes.
    NotYet = 6,       ///< No read has finished.
};

/// What the two readers of the panorama service's answers share. Each reads on the frame thread,
/// at once, and answers with a record whose error code tells the outcome; the null and the empty
/// record are always the same objects.
class WayscapeReaderBase : public TypeReaderBase {
public:
    /// Fewer bytes are an answer with no data.
    static constexpr std::uint32_t kShortestAnswer = 2;

    void read(const std::shared_ptr<ByteArray>& bytes, const std::shared_ptr<ICommand>& command,
              ContentCallback callback) override;

    /// Error code 3. Null after `release`.
    std::shared_ptr<IObject> getNullData() const override { return _nullData; }
    /// Error code 2.
    std::shared_ptr<IObject> getEmptyData() const { return _emptyData; }

    std::int32_t getResultCode() const { return static_cast<std::int32_t>(_resultCode.load()); }

    /// Two bytes: the service says in a few that it has no panorama there (`{"street_view":null}`),
    /// which is an answer to read, not a body too short to be one.
    std::uint32_t getShortestBody() const override { return kShortestAnswer; }

    void release() override;

protected:
    /// An answer longer than `maxBytes` once inflated is refused as one with no data, with one
    /// error line, before it is parsed.
    WayscapeReaderBase(view::IRenderView* renderView, ContentType contentType,
                       std::shared_ptr<data::PanoramaResultBase> nullData,
                       std::shared_ptr<data::PanoramaResultBase> emptyData, std::size_t maxBytes);

    /// A new record from the "street_view" object of a document with a count, or null where
    /// that holds no panorama.
    virtual std::shared_ptr<data::PanoramaResultBase> _makeRecord(
        const Json::Value& streetView) const = 0;

private:
    std::shared_ptr<IObject> _read(const ByteArray* bytes);
    std::shared_ptr<IObject> _answer(WayscapeReadCode code, std::shared_ptr<IObject> record);

    view::IRenderView* _renderView;
    const std::size_t _maxBytes;
    std::shared_ptr<data::PanoramaResultBase> _nullData;
    std::shared_ptr<data::PanoramaResultBase> _emptyData;
    std::atomic<WayscapeReadCode> _resultCode = WayscapeReadCode::NotYet;
};

/// Reads the answer to a request for one panorama ("jsonWayscape") into a `WayscapeResult`.
class WayscapeDocumentTypeReader : public WayscapeReaderBase {
public:
    static constexpr const char* kContentType = "jsonWayscape";
    /// The service's answer for one panorama is under a kilobyte, and a few more with each past.
    static constexpr std::size_t kMaxBytes = 64 * 1024;

    explicit WayscapeDocumentTypeReader(view::IRenderView* renderView);

private:
    std::shared_ptr<data::PanoramaResultBase> _makeRecord(
        const Json::Value& streetView) const override;
};

/// Reads the answer to a search ("jsonWayscapeRangeSearch") into a `WayscapeRangeSearchResult`.
class WayscapeRangeSearchDocumentTypeReader : public WayscapeReaderBase {
public:
    static constexpr const char* kContentType = "jsonWayscapeRangeSearch";
    /// The service's answer lists a page of panoramas, under a kilobyte each.
    static constexpr std::size_t kMaxBytes = 1024 * 1024;

    explicit WayscapeRangeSearchDocumentTypeReader(view::IRenderView* renderView);

private:
    std::shared_ptr<data::PanoramaResultBase> _makeRecord(
        const Json::Value& streetView) const override;
};

}  // namespace orvex::content::reader
