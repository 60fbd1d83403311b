#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/api/ApiManagerBase.h"
#include "base/event/Subscription.h"
#include "base/toolkit/Timer.h"
#include "content/ContentFwd.h"
#include "content/LoadingOption.h"
#include "math/algebra/Vector2.h"
#include "math/algebra/Vector3.h"
#include "panorama/app/api/OwedWork.h"
#include "panorama/app/api/PanoramaMarkerData.h"
#include "panorama/app/api/WayscapeAddresses.h"

namespace orvex::content::data {
class PanoramaResultBase;
class WayscapeResult;
class WayscapePast;
class WayscapeRangeSearchResult;
}  // namespace orvex::content::data

namespace orvex::content::reader {
class WayscapeDocumentTypeReader;
class WayscapeRangeSearchDocumentTypeReader;
}  // namespace orvex::content::reader

namespace orvex::scene::terrain {
class PanoramaSphereTerrain;
}

namespace orvex::app::event {
enum class PanoramaEventType : std::uint32_t;
enum class PanoramaRequestEventActionType : std::uint32_t;
enum class PanoramaUpdateActionType : std::uint32_t;
}  // namespace orvex::app::event

namespace orvex::app::api {

/// Where the camera looks once the requested panorama is shown.
struct WayscapeLookAt {
    enum Type : std::int32_t { None = 0, Position = 1, PanTilt = 2 };

    std::int32_t lookAtType = None;
    math::Vector3d position;  ///< Web Mercator metres: what to look towards.
    /// Radians, as the host reads a panorama's direction: clockwise from north, and positive below
    /// the horizon.
    float pan = 0;
    float tilt = 0;
};

/// Asks the panorama service for panoramas, keeps the one shown, and moves the view to it or to
/// one of its older panoramas. Every outcome becomes a panorama event of the view. Frame thread
/// only.
///
/// A move starts when an answer arrives: the sphere's layers start over and the terrain switches.
/// It ends when the new panorama's whole picture is on the sphere, or after 6 s without it: the
/// camera and the tiles then stand at the new place in one step. No request is taken meanwhile.
class WayscapeSceneManager final : public NamedApiManager<WayscapeSceneManager> {
public:
    static constexpr std::string_view _Name = "wayscape_scene_manager";
    static constexpr std::int64_t kTransitionLimitMs = 6000;

    using NamedApiManager::NamedApiManager;
    ~WayscapeSceneManager() override;

    /// The panorama `panoId` near `position` (Web Mercator metres), or the nearest one to it when
    /// the id is empty or "0"; then the look-at. The markers replace those of the last request.
    /// Where memory runs short for it, it is kept whole (it takes its arguments, and keeping them
    /// needs no memory), with one error line, and made at a later frame, as `OwedWork` tries,
    /// until it is made or another request takes its place; the host hears its outcome once. So is
    /// a later step that its answers call for, the search over the larger area, the request of the
    /// panorama found, or the move to the panorama of the answer: the host then hears once that it
    /// failed, unless it has heard of the answer already, and its outcome when it comes.
    void requestWayscape(std::string panoId, const math::Vector3d& position,
                         std::vector<PanoramaMarkerData> markers, const WayscapeLookAt& lookAt);
    /// The same, leaving the look-at alone.
    void requestNextWayscape(const std::string& panoId, const math::Vector3d& position);
    /// 0 shows the current panorama, n its n-th newest past one. A move to the panorama of an
    /// answer that the host has heard of, owed for want of memory, gives way to it once it has been
    /// made or refused. Where memory runs short it throws `std::bad_alloc` having begun no move,
    /// and that owed move is still made.
    void moveTo(std::uint32_t index);
    /// The panoramas within `radius` metres, as a search event.
    void searchWayscape(const math::Vector3d& position, std::int32_t radius, std::int32_t pageSize);

    /// Null before the first answer.
    const std::shared_ptr<content::data::WayscapeResult>& getResultData() const { return _result; }

    /// The templates of requests and of searches.
    void setUri(WayscapeTemplates request, WayscapeTemplates search);
    void setSearchRange(std::int32_t defaultRange, std::int32_t extendedRange);

    content::ContentCallback onRequestResultLoadingDoneCallback(const std::string& uri,
                                                                const math::Vector2d& point);
    content::ContentCallback onRangeSearchResultJsonLoadingDoneCallback(
        const std::string& uri, const math::Vector2d& point);
    content::ContentCallback onRetryResultJsonLoadingDoneCallback(const std::string& uri);
    content::ContentCallback onSearchResultJsonLoadingDoneCallback(const std::string& uri);
    content::ContentCallback onPreviewPrefetchingDoneCallback(const std::string& uri);

private:
    /// How a load ended, from the record that it delivered.
    enum class Outcome { Read, NoPanorama, Failed };
    /// A request of the host's that memory was too short to make.
    struct OwedRequest {
        std::string panoId;
        math::Vector3d position;
        std::vector<PanoramaMarkerData> markers;
        WayscapeLookAt lookAt;
    };
    /// A step of the host's request that memory was too short to take: the move to the panorama
    /// of the `answer`, which the host has been `told` of or not; the info request of the panorama
    /// `found`; or without either the search over the larger area around `point`. And whether the
    /// host has heard that the request failed. Kept by moves alone.
    struct OwedStep {
        std::shared_ptr<content::data::WayscapeResult> answer;
        bool told = false;
        std::shared_ptr<content::data::WayscapeResult> found;
        math::Vector2d point;
        bool heard = false;
    };
    /// Whose load the search slot holds: a search of the host's request for a panorama (by place,
    /// or over the larger area), or the host's own search. Each is the host's to hear of once.
    enum class SearchOf { Nobody, Request, Host };

    void _doInitialize() override;
    void _doRelease() override;
    void _doEnable() override;
    void _doDisable() override;

    /// `heard` where they follow, for the host's one request, an answer whose failure it has
    /// heard of already: their own failures are not told again. `_load` answers false where it
    /// refused the request for one under way, which it leaves as it was.
    bool _load(const std::string& panoId, const math::Vector3d& position, bool heard = false);
    /// Makes the request that is owed, which stays owed where memory runs short again.
    void _makeOwedRequest();
    /// Makes the request that is owed, where a try is due.
    void _askAgainForRequest() noexcept;
    /// `_load` of a request of the host's, which has its own search over the larger area.
    void _loadForHost(const std::string& panoId, const math::Vector3d& position);
    void _retryLargerArea(const math::Vector2d& point, bool heard = false);
    /// Tells the host of an answer and moves to its panorama. The result kept is the answer's
    /// once the host has been told of it, and stays that of before until then.
    void _takeResult(OwedStep& step);
    /// Runs `tell`, which fires an event about a failure, and swallows its own failure.
    static void _tellQuietly(const std::function<void()>& tell) noexcept;
    bool _handleResultData(const std::shared_ptr<content::data::WayscapeResult>& result);
    bool _handlePastData(const std::shared_ptr<content::data::WayscapePast>& past);
    bool _startMove(const std::string& panoId, const math::Vector3d& position, double angle,
                    const std::string& imagePath, const std::string* shotTool);
    void _fireEvent(event::PanoramaEventType type, event::PanoramaRequestEventActionType action,
                    const std::shared_ptr<base::object::IObject>& payload = nullptr);
    void _fireUpdate(event::PanoramaUpdateActionType action);
    /// Tells of a move, after what waits to be told: where memory is too short to tell it, it is
    /// kept, and told again, whole, at a later frame.
    void _tellMove(event::PanoramaUpdateActionType action) noexcept;
    /// Tells what memory was too short to tell, in its order, and answers whether nothing waits.
    bool _tellUntold() noexcept;
    void _keepUntold(event::PanoramaUpdateActionType action) noexcept;
    void _dispatch(event::PanoramaEventType type, std::uint32_t action,
                   const std::shared_ptr<base::object::IObject>& payload);
    void _fireFailure(event::PanoramaEventType type,
                      const std::shared_ptr<content::IObject>& record, std::int32_t readerCode);
    bool _check() const;
    Outcome _judge(const std::shared_ptr<content::IObject>& record) const;
    void _onListAnswer(const std::shared_ptr<content::IObject>& record, const std::string& uri,
                       const math::Vector2d& point, bool retry);
    /// A request that is asked for again while the server fails for a while, or answers what
    /// cannot be read; the host hears the first such failure as an event of `told` with no data
    /// (or a bad answer, for text that was not JSON), unless it has `heard` of one for the same
    /// request of its own.
    content::LoadingOption _request(const base::io::Uri& uri, const content::ContentType& type,
                                    content::LoadingPriority priority,
                                    event::PanoramaEventType told, bool heard);
    /// What the reader of `type` found in the answer that it read last.
    std::int32_t _readerCode(const content::ContentType& type) const;
    void _cancelPending();
    /// Cancels the view's depth-map download, if one runs.
    void _cancelDepthMap();
    /// Starts the download of the depth map of `result`; where memory runs short, its map is
    /// asked for again at a later frame.
    void _downloadDepthMap(const content::data::WayscapeResult& result) noexcept;
    /// Asks again for the depth map of the panorama shown, where memory was too short to ask for
    /// it or to keep it.
    void _askAgainForDepthMap() noexcept;
    /// Whether the host has yet to hear that the request of `told` under way failed; its answer has
    /// come, so that it is not under way any more.
    bool _failureUnheard(event::PanoramaEventType told);
    /// Whether a load of the host's request for a panorama is under way or waits for the slot.
    bool _requestUnderWay() const;
    /// Cancels the load in the search slot, whoever's it is.
    void _cancelSearch();
    /// The host's search takes the slot from a search of the host's request, which then ends: the
    /// host hears that it failed, unless it has heard so already.
    void _endRequestForSearch();
    /// Starts the search over the larger area that waited for the host's search to end.
    void _retryThatWaited() noexcept;
    /// Takes the next step of the host's request for a panorama that an answer calls for: the move
    /// to the panorama of the answer, the info request of the panorama found, or the search over
    /// the larger area. Where memory is too
    /// short for it, the step is kept and taken at a later frame, as `OwedWork` tries, until it is
    /// taken or a request of the host's or a release forgets it; so it is where the host's search
    /// holds the way. The host hears once that the request failed, unless it has `heard` so
    /// already, so that it may ask again, and hears the outcome when it comes. Where the step fails
    /// otherwise, the request ends there, and the host hears the same.
    void _goOn(OwedStep step) noexcept;
    /// Takes the step that is owed, where a try is due.
    void _goOnThatWasOwed() noexcept;
    void _forgetOwedStep() noexcept;
    void _onSearchAnswer(const std::shared_ptr<content::IObject>& record, const std::string& uri,
                         bool unheard);

    void _onTerrainUpdate();
    void _onPreUpdate();
    void _reposition(const math::Vector3d& position);
    void _setMasksVisible(bool visible);
    scene::terrain::PanoramaSphereTerrain* _terrain() const;

    /// The most tellings that wait; where another comes, the oldest goes.
    static constexpr std::size_t kMostUntold = 4;

    base::toolkit::MillisecondTimer _transitionTimer;
    /// Tellings of moves that memory was too short for, oldest first.
    std::array<event::PanoramaUpdateActionType, kMostUntold> _untold{};
    std::size_t _untoldCount = 0;
    OwedWork _untoldTries;
    /// The host's request that memory was too short to make, and its tries.
    std::optional<OwedRequest> _owedRequest;
    OwedWork _requestTries;
    /// The step of the host's request that memory was too short to take, and its tries.
    std::optional<OwedStep> _owedStep;
    OwedWork _stepTries;
    bool _ready = false;
    bool _transitionActive = false;
    /// Whether the depth map of the result shown could not be asked for, for want of memory.
    bool _isDepthMapUnasked = false;
    /// Whether the outside request now being served has had its search over the larger area.
    bool _retried = false;
    std::int32_t _defaultSearchRange = 100;
    std::int32_t _extendedSearchRange = 400;
    WayscapeLookAt _lookAt;
    std::shared_ptr<content::reader::WayscapeDocumentTypeReader> _documentReader;
    std::shared_ptr<content::reader::WayscapeRangeSearchDocumentTypeReader> _rangeReader;
    std::shared_ptr<content::ICommand> _requestCommand;
    std::shared_ptr<content::ICommand> _searchCommand;
    SearchOf _searchOf = SearchOf::Nobody;
    /// The point of a search over the larger area that waits for the host's search to end, and
    /// whether the host has heard that its request failed.
    std::optional<std::pair<math::Vector2d, bool>> _waitingRetry;
    /// Whether the host has heard that the request under way failed while it is asked for again:
    /// a request of the host's then takes its place, and a failure for good is not told again.
    bool _requestWaitsAgain = false;
    /// The same, for the host's search.
    bool _searchWaitsAgain = false;
    std::shared_ptr<content::data::WayscapeResult> _result;
    std::shared_ptr<content::data::WayscapeRangeSearchResult> _lastSearch;
    WayscapeUriFunc _requestUriFunc;
    WayscapeUriFunc _searchUriFunc;
    base::event::Subscription _preUpdate;
    base::event::Subscription _terrainUpdate;
};

}  // namespace orvex::app::api
