/*
 * Finds a panorama through the content manager and moves the view to it. A request loads a
 * document by id or searches around a point; a hit is then loaded by its id, and an answer of no
 * panorama leads to one search over a larger area. The result is told to the host and starts a
 * move, which the terrain's change event carries on and _onPreUpdate ends. The host's own search
 * and the request's share one slot, owned as `_searchOf` says. Work that memory ran short for is
 * kept and repeated from _onPreUpdate, so it needs frame updates to finish.
 */
#include "panorama/app/api/WayscapeSceneManager.h"

#include <cmath>
#include <new>
#include <numbers>
#include <optional>

#include "app/IAppEngine.h"
#include "app/event/IAppEventManager.h"
#include "base/command/ICommand.h"
#include "common/Log.h"
#include "content/IContentManager.h"
#include "graphics/material/IMaterial.h"
#include "graphics/renderable/IRenderable.h"
#include "math/Angle.h"
#include "math/algebra/Quaternion.h"
#include "math/algebra/Vector4.h"
#include "math/coords/GeoCoords2.h"
#include "panorama/app/api/DepthMapManager.h"
#include "panorama/app/api/WayscapeMarkerManager.h"
#include "panorama/app/api/WayscapeMinimapCameraSyncManager.h"
#include "panorama/app/event/WayscapeEvent.h"
#include "panorama/content/data/WayscapeResult.h"
#include "panorama/content/reader/WayscapeDocumentTypeReader.h"
#include "panorama/scene/layer/PanoramaSphereLayers.h"
#include "panorama/scene/layer/policy/PanoramaLayerPolicies.h"
#include "panorama/scene/panorama/PanoramaInfo.h"
#include "panorama/scene/panorama/PanoramaSphere.h"
#include "panorama/scene/terrain/PanoramaSphereTerrain.h"
#include "panorama/scene/terrain/PanoramaSphereTileSystem.h"
#include "scene/ISceneManager.h"
#include "scene/mesh/IMesh.h"
#include "scene/node/camera/ICamera.h"
#include "scene/node/shape/IShape.h"
#include "view/IRenderView.h"

namespace orvex::app::api {

namespace {

using common::kCoreTag;
using common::log2Error;
using common::log2Info;
using content::data::PanoramaResultBase;
using content::data::WayscapeRangeSearchResult;
using content::data::WayscapeResult;
using event::PanoramaEventType;
using Action = event::PanoramaRequestEventActionType;
using Update = event::PanoramaUpdateActionType;

// An id of "0" counts as no id, just as an empty one does: _load then searches around the point
// instead.
constexpr const char* kNoPanorama = "0";
constexpr const char* kPreviewLayer = "preview";
constexpr const char* kTileLayer = "tile";
constexpr const char* kMaskLayer = "mask";
/// Searches by the host are sent at 2.5 times the point on the grid.
constexpr double kSearchPointScale = 2.5;
constexpr double kTurn = 2 * std::numbers::pi;

const math::Vector4f kShown(0, 0, 0, 1);
const math::Vector4f kHidden(0, 0, 0, 0);

// Positions come in EPSG:3857 and the URIs take EPSG:5181. The height is dropped.
math::Vector2d toGrid(const math::Vector3d& position) {
    math::coords::GeoCoords2 place;
    place.from3857(math::Vector2d(position.x, position.y));
    return place.to5181();
}

// The components are in the order x, y, z, w. A turn by pi/2 gives about (0.7071, 0, 0, 0.7071).
math::Quaterniond aboutX(double angle) {
    return {std::sin(angle / 2), 0, 0, std::cos(angle / 2)};
}

/// The north of a panorama whose picture's left edge looks `degrees` clockwise from north.
float northOf(double degrees) {
    // Reduced before narrowing: a float cannot hold every angle that a double can.
    const double turned = -std::fmod(degrees, 360.0);
    // For 450 degrees the remainder is 90, `turned` is -90, and AbsRadian receives about -1.5708.
    return panorama::AbsRadian(static_cast<float>(turned * std::numbers::pi / 180));
}

// Gives null for a null view, a view without a scene, an unknown id and a layer of another type
// alike, so callers have a single pointer to test.
template <class Layer>
Layer* findLayer(const view::IRenderView* view, const char* id) {
    return view && view->getSceneManager()
               ? dynamic_cast<Layer*>(view->getSceneManager()->getLayer(id).get())
               : nullptr;
}

}  // namespace

WayscapeSceneManager::~WayscapeSceneManager() = default;

void WayscapeSceneManager::setUri(WayscapeTemplates request, WayscapeTemplates search) {
    _requestUriFunc = MakeWayscapeRequestUriFunc(std::move(request));
    _searchUriFunc = MakeWayscapeSearchUriFunc(std::move(search));
}

// The first range goes with a request by id and with the first search around its point, the second
// with the repeated search of _retryLargerArea.
void WayscapeSceneManager::setSearchRange(std::int32_t defaultRange, std::int32_t extendedRange) {
    _defaultSearchRange = defaultRange;
    _extendedSearchRange = extendedRange;
}

// A refusal here is logged and nothing more: no event goes to the host. `_ready` is low from the
// start of a move until _onPreUpdate ends it.
bool WayscapeSceneManager::_check() const {
    if (!_requestUriFunc) {
        log2Info(kCoreTag, "Request uri not set.");
        return false;
    }
    if (!_ready) {
        log2Info(kCoreTag, "Wayscape is moving. The request is ignored.");
        return false;
    }
    return true;
}

void WayscapeSceneManager::requestWayscape(std::string panoId, const math::Vector3d& position,
                                           std::vector<PanoramaMarkerData> markers,
                                           const WayscapeLookAt& lookAt) {
    if (!_check()) {
        return;
    }
    // Kept before anything is made, by moves alone: where memory runs short for it, nothing else
    // would make it again, and the host would hear nothing. It takes the place of one owed.
    _owedRequest = OwedRequest{std::move(panoId), position, std::move(markers), lookAt};
    _requestTries.clear();
    _makeOwedRequest();
}

// Each try runs from the start. The markers are handed over again, which does no harm as they
// replace those given before. A shortage of memory keeps `_owedRequest` for _askAgainForRequest,
// any other exception drops it and goes on to the caller, and success drops it as well.
void WayscapeSceneManager::_makeOwedRequest() {
    try {
        if (const auto markerManager = WayscapeMarkerManager::Get(_engine, _renderView)) {
            markerManager->addMarkerData(_owedRequest->markers);
        }
        _lookAt = _owedRequest->lookAt;
        _loadForHost(_owedRequest->panoId, _owedRequest->position);
    } catch (const std::bad_alloc& error) {
        if (_requestTries.owe()) {
            log2Error(kCoreTag, "a wayscape request is made at a later frame: %s", error.what());
        }
        return;
    } catch (...) {
        _owedRequest.reset();
        throw;
    }
    _owedRequest.reset();
}

void WayscapeSceneManager::_askAgainForRequest() noexcept {
    if (!_owedRequest || !_requestTries.isDue()) {
        return;
    }
    // Refused as the host's own request would be, where a move began meanwhile.
    if (_check()) {
        try {
            _makeOwedRequest();
        } catch (const std::exception& error) {
            log2Error(kCoreTag, "a wayscape request could not be made: %s", error.what());
        }
    }
    _requestTries.tried();
    // A try that went through, failed for another reason or was refused by _check owes nothing any
    // more, so the request is let go here. One that ran short of memory again stays for as long as
    // its tries count it as owed.
    if (!_requestTries.isOwed()) {
        _owedRequest.reset();
    }
}

// Leaves the markers and the direction to look in as they are. Unlike requestWayscape it keeps
// nothing for later: where memory runs short, the exception reaches the caller.
void WayscapeSceneManager::requestNextWayscape(const std::string& panoId,
                                               const math::Vector3d& position) {
    if (!_check()) {
        return;
    }
    _loadForHost(panoId, position);
}

// `_retried` allows a request one search over the larger area. It is lowered here and not in
// _load, because _goOn calls _load for a panorama that a search has found, which is still the same
// request.
void WayscapeSceneManager::_loadForHost(const std::string& panoId, const math::Vector3d& position) {
    // A request refused leaves the one under way its own search over the larger area.
    if (_load(panoId, position)) {
        _retried = false;
    }
}

// `told` chooses which pair of event and waiting flag the load belongs to, the request's or the
// search's, and `heard` says whether the host has already been told of a failure. The callback has
// its own copy of `heard` and raises it at its first call, so that of three passing failures in a
// row only the first is logged and told.
content::LoadingOption WayscapeSceneManager::_request(const base::io::Uri& uri,
                                                      const content::ContentType& type,
                                                      content::LoadingPriority priority,
                                                      PanoramaEventType told, bool heard) {
    (told == PanoramaEventType::RequestResult ? _requestWaitsAgain : _searchWaitsAgain) = heard;
    // Called only while the request is under way, which a release ends.
    auto onPassingFailure = [this, uri = uri.text, type, told, heard](bool unread) mutable {
        if (std::exchange(heard, true)) {
            return;
        }
        log2Error(kCoreTag, "doc loading failed for now: %s: it is asked for again", uri.c_str());
        (told == PanoramaEventType::RequestResult ? _requestWaitsAgain : _searchWaitsAgain) = true;
        // An answer that came and was not JSON is told as such, as the reader has just found it.
        const Action action =
            unread && _readerCode(type) == static_cast<std::int32_t>(Action::BadAnswer)
                ? Action::BadAnswer
                : Action::NoData;
        _tellQuietly([&] { _fireEvent(told, action); });
    };
    return {.uri = uri,
            .contentType = type,
            .priority = priority,
            .diskCacheType = content::DiskCacheType::None,
            .memoryCache = true,
            .retriesPassingFailures = true,
            .retriesUnreadAnswers = true,
            .onPassingFailure = std::move(onPassingFailure)};
}

std::int32_t WayscapeSceneManager::_readerCode(const content::ContentType& type) const {
    if (_documentReader && type == _documentReader->getContentType()) {
        return _documentReader->getResultCode();
    }
    return _rangeReader ? _rangeReader->getResultCode() : static_cast<std::int32_t>(Action::NoData);
}

// Reading the flag also lowers it, so it can be asked once for each answer. The callbacks take it
// before anything else and hand it on in the step, since a load started later sets the flag anew.
bool WayscapeSceneManager::_failureUnheard(PanoramaEventType told) {
    return !std::exchange(
        told == PanoramaEventType::RequestResult ? _requestWaitsAgain : _searchWaitsAgain, false);
}

void WayscapeSceneManager::_cancelDepthMap() {
    // The depth map of the panorama shown is wanted while it is shown, which a request for another
    // that is refused or fails does not change: it goes once another panorama's move begins, as a
    // download that waits to be asked for again would otherwise go on for good.
    _isDepthMapUnasked = false;
    if (const auto depthMaps = DepthMapManager::Get(_engine, _renderView)) {
        depthMaps->cancelDownload();
    }
}

void WayscapeSceneManager::_downloadDepthMap(const WayscapeResult& result) noexcept {
    try {
        if (const auto depthMaps = DepthMapManager::Get(_engine, _renderView)) {
            depthMaps->downloadDepthMap(result.getImagePath(), result.getPanoId());
        }
        _isDepthMapUnasked = false;
    } catch (const std::exception& error) {
        // The flag remembers that the asking itself failed. _askAgainForDepthMap then asks again
        // at the next frame, and the log gets one line however many tries follow.
        if (!std::exchange(_isDepthMapUnasked, true)) {
            log2Error(kCoreTag, "the depth map of panorama %s is missing for now: %s",
                      result.getPanoId().c_str(), error.what());
        }
    }
}

void WayscapeSceneManager::_askAgainForDepthMap() noexcept {
    // The map of the result shown alone: a past panorama's move cancels what was wanted.
    if (!_result) {
        return;
    }
    bool isLacking = _isDepthMapUnasked;
    try {
        const auto depthMaps = DepthMapManager::Get(_engine, _renderView);
        // A map can be lacking in two ways: the call that asks for it threw, or the depth map
        // manager took the call and reports that it has no map yet.
        isLacking = isLacking || (depthMaps && depthMaps->isLacking());
    } catch (const std::exception&) {
        return;  // Asked again at a later frame.
    }
    if (isLacking) {
        _downloadDepthMap(*_result);
    }
}

// Answers false where it refuses: a request or a host's search is under way and the host has not
// heard of a failure of it. A load still being tried again after a failure that was told does not
// refuse, but is cancelled and replaced. _goOn relies on the answer to keep a found panorama for
// later.
bool WayscapeSceneManager::_load(const std::string& panoId, const math::Vector3d& position,
                                 bool heard) {
    // What is under way gives way only where the host has heard that it failed: the host's
    // request and its search are each answered once.
    const bool searching = _searchOf == SearchOf::Host;
    if ((_requestUnderWay() && !_requestWaitsAgain) || (searching && !_searchWaitsAgain)) {
        log2Info(kCoreTag, "Previous wayscape info request exist.");
        return false;
    }
    // The host has heard that the one under way failed, and asks anew: that one is not wanted.
    if (_searchOf == SearchOf::Request) {
        _cancelSearch();
    }
    if (_requestCommand) {
        _requestCommand->cancel();
        _requestCommand.reset();
    }
    _waitingRetry.reset();
    // A request of the host's forgets the step owed. A step that this load takes was taken out of
    // it first and keeps its tries, so that where memory runs short for it again it stays owed.
    if (_owedStep) {
        _forgetOwedStep();
    }
    if (!_renderView || !_documentReader || !_requestUriFunc || !_searchUriFunc) {
        return true;
    }
    const math::Vector2d point = toGrid(position);
    const auto& contents = _renderView->getContentManager();
    if (panoId.empty() || panoId == kNoPanorama) {
        // A search of the host's own that failed, as it has heard, gives its slot up; one under
        // way refused the request above.
        _cancelSearch();
        // This search stands for the request, so it uses the request's event and priority although
        // it takes the search slot. The last argument is the page size: one hit is enough, as
        // _onListAnswer takes the first.
        const base::io::Uri uri = _searchUriFunc(panoId, point, _defaultSearchRange, 1);
        _searchCommand = contents->load(
            _request(uri, _rangeReader->getContentType(), content::LoadingPriority::High,
                     PanoramaEventType::RequestResult, heard),
            onRangeSearchResultJsonLoadingDoneCallback(uri.text, point));
        // Set after the load has been accepted. Where the load throws, the slot stays with nobody,
        // as _cancelSearch left it, and no request seems to be under way.
        _searchOf = SearchOf::Request;
    } else {
        const base::io::Uri uri = _requestUriFunc(panoId, point, _defaultSearchRange, 1);
        _requestCommand = contents->load(
            _request(uri, _documentReader->getContentType(), content::LoadingPriority::High,
                     PanoramaEventType::RequestResult, heard),
            onRequestResultLoadingDoneCallback(uri.text, point));
    }
    return true;
}

void WayscapeSceneManager::_retryLargerArea(const math::Vector2d& point, bool heard) {
    if (!_renderView || !_rangeReader || !_searchUriFunc) {
        return;
    }
    // Raised even where the search has to wait, so that a second answer of no panorama ends the
    // request with NoResult.
    _retried = true;
    if (_searchOf == SearchOf::Host && !_searchWaitsAgain) {
        // The host's search under way has its answer to come: the request waits for its slot.
        _waitingRetry.emplace(point, heard);
        // While the search waits, no load carries its `heard`. The flag holds it instead, and
        // _load reads it to decide whether a new request may take the place of this one.
        _requestWaitsAgain = heard;
        return;
    }
    _cancelSearch();
    const base::io::Uri uri = _searchUriFunc(kNoPanorama, point, _extendedSearchRange, 1);
    _searchCommand = _renderView->getContentManager()->load(
        _request(uri, _rangeReader->getContentType(), content::LoadingPriority::High,
                 PanoramaEventType::RequestResult, heard),
        onRetryResultJsonLoadingDoneCallback(uri.text));
    _searchOf = SearchOf::Request;
}

// Takes one step of a request, chosen by what the step holds: an answer is told and moved to, a
// found panorama is loaded by its id, and a bare point is searched over the larger area. No
// exception leaves it, so a load's callback can call it and be done: a failure becomes either a
// step owed or an event.
void WayscapeSceneManager::_goOn(OwedStep step) noexcept {
    try {
        if (step.answer) {
            _takeResult(step);
        } else if (step.found) {
            if (!_load(step.found->getPanoId(), step.found->getPosition(), step.heard)) {
                // The host's search holds the way: the panorama is asked for once it has ended.
                _owedStep = std::move(step);
                _stepTries.owe();
            }
        } else {
            _retryLargerArea(step.point, step.heard);
        }
    } catch (const std::bad_alloc& error) {
        // Nothing of it is under way, so nothing else would make it: it is made at a later frame.
        if (_stepTries.owe()) {
            log2Error(kCoreTag, "a wayscape request goes on at a later frame: %s", error.what());
        }
        // `heard` is raised in the step before it is kept, so NoData goes out once, however often
        // the step runs short again. A step whose success was told has it raised already and sends
        // no NoData.
        if (!std::exchange(step.heard, true)) {
            _tellQuietly([&] { _fireEvent(PanoramaEventType::RequestResult, Action::NoData); });
        }
        _owedStep = std::move(step);
    } catch (const std::exception& error) {
        // Nothing of it is under way, so nothing else would answer the host.
        log2Error(kCoreTag, "a wayscape request could not go on: %s", error.what());
        if (!step.heard) {
            _tellQuietly([&] { _fireEvent(PanoramaEventType::RequestResult, Action::NoData); });
        }
    }
}

void WayscapeSceneManager::_goOnThatWasOwed() noexcept {
    if (!_owedStep || !_stepTries.isDue()) {
        return;
    }
    // Taken out first: the step keeps itself again where it runs short once more.
    OwedStep step = std::move(*_owedStep);
    _owedStep.reset();
    _goOn(std::move(step));
    _stepTries.tried();
    // _goOn puts the step back where it could not be made. It stays there only while its tries
    // still count it as owed.
    if (!_stepTries.isOwed()) {
        _owedStep.reset();
    }
}

void WayscapeSceneManager::_forgetOwedStep() noexcept {
    _owedStep.reset();
    _stepTries.clear();
}

void WayscapeSceneManager::_retryThatWaited() noexcept {
    // The slot is emptied before the step runs. The host may have started another search while it
    // heard the last answer, and _retryLargerArea then puts the request back in the slot, which a
    // later reset would wipe.
    if (const auto waiting = std::exchange(_waitingRetry, std::nullopt)) {
        _goOn({.point = waiting->first, .heard = waiting->second});
    }
}

// A request can be in one of three places: loading its document, holding the search slot, or
// waiting for that slot. A step that is owed does not count, so a new request of the host's
// replaces it.
bool WayscapeSceneManager::_requestUnderWay() const {
    return _requestCommand || _searchOf == SearchOf::Request || _waitingRetry;
}

void WayscapeSceneManager::_cancelSearch() {
    if (_searchCommand) {
        _searchCommand->cancel();
        _searchCommand.reset();
    }
    // Only a host's search owns `_searchWaitsAgain`. Where the slot was the request's,
    // `_requestWaitsAgain` is left alone, as _endRequestForSearch still has to read it after this
    // call.
    if (_searchOf == SearchOf::Host) {
        _searchWaitsAgain = false;
    }
    _searchOf = SearchOf::Nobody;
}

// The host's search wins the slot over the request's. The request ends with NoData, unless the
// host was told of a failure of it before: each request is to be answered once.
void WayscapeSceneManager::_endRequestForSearch() {
    _cancelSearch();
    // Nothing else would answer the host's request now.
    if (!_failureUnheard(PanoramaEventType::RequestResult)) {
        return;
    }
    log2Error(kCoreTag, "the search of a wayscape request gives way to the host's search");
    _tellQuietly([&] { _fireEvent(PanoramaEventType::RequestResult, Action::NoData); });
}

void WayscapeSceneManager::searchWayscape(const math::Vector3d& position, std::int32_t radius,
                                          std::int32_t pageSize) {
    if (!_searchUriFunc) {
        log2Info(kCoreTag, "Search uri not set.");
        return;
    }
    if (!_renderView || !_rangeReader) {
        return;
    }
    // A grid x of 200000 goes out as 500000 here, while _load and _retryLargerArea send their
    // points unscaled. The URI is built before anything is cancelled, so that an exception in
    // building it leaves the search under way as it was.
    const math::Vector2d point = toGrid(position) * kSearchPointScale;
    const base::io::Uri uri = _searchUriFunc("", point, radius, pageSize);
    if (_searchCommand) {
        log2Info(kCoreTag, "Previous wayscape search cancelled.");
    }
    if (_searchOf == SearchOf::Request) {
        _endRequestForSearch();
    } else {
        // A request that waits for the slot is not touched. It goes on waiting, now for the answer
        // of the new search.
        _cancelSearch();
    }
    _searchCommand = _renderView->getContentManager()->load(
        _request(uri, _rangeReader->getContentType(), content::LoadingPriority::Normal,
                 PanoramaEventType::SearchResult, false),
        onSearchResultJsonLoadingDoneCallback(uri.text));
    _searchOf = SearchOf::Host;
}

WayscapeSceneManager::Outcome WayscapeSceneManager::_judge(
    const std::shared_ptr<content::IObject>& record) const {
    // By the record itself: a load that the memory cache answers runs no reader.
    const auto result = std::dynamic_pointer_cast<PanoramaResultBase>(record);
    // A null record and one of another type both end here, since the cast gives null for either.
    if (!result) {
        return Outcome::Failed;
    }
    switch (result->getErrorCode()) {
        case PanoramaResultBase::kRead:
            return Outcome::Read;
        case PanoramaResultBase::kNoPanorama:
            return Outcome::NoPanorama;
        default:
            return Outcome::Failed;
    }
}

void WayscapeSceneManager::_fireFailure(PanoramaEventType type,
                                        const std::shared_ptr<content::IObject>& record,
                                        std::int32_t readerCode) {
    // A null record stands for text that was not JSON, or for no usable body at all.
    const bool badJson = record && readerCode == static_cast<std::int32_t>(Action::BadAnswer);
    _fireEvent(type, badJson ? Action::BadAnswer : Action::NoData);
}

content::ContentCallback WayscapeSceneManager::onRequestResultLoadingDoneCallback(
    const std::string& uri, const math::Vector2d& point) {
    return [this, uri, point](const std::shared_ptr<content::IObject>& record) {
        // Dropped before any event is fired, so that a listener that asks for another panorama at
        // once does not find this request still under way.
        _requestCommand.reset();
        const bool unheard = _failureUnheard(PanoramaEventType::RequestResult);
        switch (_judge(record)) {
            case Outcome::Read:
                _goOn({.answer = std::static_pointer_cast<WayscapeResult>(record),
                       .heard = !unheard});
                return;
            case Outcome::NoPanorama:
                log2Error(kCoreTag, "empty doc: %s", uri.c_str());
                if (_retried) {
                    _fireEvent(PanoramaEventType::RequestResult, Action::NoResult);
                } else {
                    _goOn({.point = point, .heard = !unheard});
                }
                return;
            case Outcome::Failed:
                log2Error(kCoreTag, "doc loading failed: %s", uri.c_str());
                // A host that heard of a passing failure has had its answer, so the final failure
                // is silent. A result, or the lack of one, is told in any case.
                if (unheard) {
                    _fireFailure(PanoramaEventType::RequestResult, record,
                                 _documentReader ? _documentReader->getResultCode() : 3);
                }
                return;
        }
    };
}

// Telling and moving are two halves, and `told` marks the first as done. Where the move runs short
// of memory, the step comes back with `told` raised and repeats the move alone, without a second
// Succeeded.
void WayscapeSceneManager::_takeResult(OwedStep& step) {
    if (!step.told) {
        // The result has to be in place before the event, because _dispatch attaches `_result` to
        // it. Where the telling throws, the former result is put back, so that `_result` still
        // fits the panorama shown and the next try starts afresh.
        const auto kept = std::exchange(_result, step.answer);
        try {
            common::log2Debug(kCoreTag, "Wayscape json[%s] parsing success.",
                              _result->getPanoId().c_str());
            _fireEvent(PanoramaEventType::RequestResult, Action::Succeeded);
        } catch (...) {
            _result = kept;
            throw;
        }
        step.told = true;
        step.heard = true;
    }
    _handleResultData(_result);
}

// For events sent from within a failure path, where a second exception must not hide the first or
// leave a function that may not throw.
void WayscapeSceneManager::_tellQuietly(const std::function<void()>& tell) noexcept {
    // Its failure has been told in the line already logged; the host then hears nothing more.
    try {
        tell();
    } catch (const std::exception&) {
    }
}

// Both searches of a request are answered here. `retry` marks the one over the larger area, which
// comes with a zero point: the point is read only where another search may follow, and after that
// one none does.
void WayscapeSceneManager::_onListAnswer(const std::shared_ptr<content::IObject>& record,
                                         const std::string& uri, const math::Vector2d& point,
                                         bool retry) {
    // The slot is freed before _goOn runs. With `_searchOf` still at Request and no failure heard,
    // _load would refuse the very panorama that this search has found.
    _searchCommand.reset();
    _searchOf = SearchOf::Nobody;
    const bool unheard = _failureUnheard(PanoramaEventType::RequestResult);
    switch (_judge(record)) {
        case Outcome::Read: {
            const auto list = std::dynamic_pointer_cast<WayscapeRangeSearchResult>(record);
            if (!list) {
                log2Error(kCoreTag, "unknown logic error: %s", uri.c_str());
                _fireEvent(PanoramaEventType::RequestResult, Action::UnexpectedAnswer);
            } else if (list->getCount() == 0) {
                // A list that was read but holds no entry ends the request at once. Only the
                // record's own code for no panorama leads to the larger area.
                log2Error(kCoreTag, "empty doc: %s", uri.c_str());
                _fireEvent(PanoramaEventType::RequestResult, Action::NoResult);
            } else {
                _goOn({.found = list->getResult(0), .heard = !unheard});
            }
            return;
        }
        case Outcome::NoPanorama:
            if (!retry && !_retried) {
                log2Error(kCoreTag, "Retry range search");
                _goOn({.point = point, .heard = !unheard});
            } else {
                log2Error(kCoreTag, "empty doc: %s", uri.c_str());
                _fireEvent(PanoramaEventType::RequestResult, Action::NoResult);
            }
            return;
        case Outcome::Failed:
            log2Error(kCoreTag, "doc loading error: %s", uri.c_str());
            if (unheard) {
                _fireFailure(PanoramaEventType::RequestResult, record,
                             _rangeReader ? _rangeReader->getResultCode() : 3);
            }
            return;
    }
}

content::ContentCallback WayscapeSceneManager::onRangeSearchResultJsonLoadingDoneCallback(
    const std::string& uri, const math::Vector2d& point) {
    return [this, uri, point](const std::shared_ptr<content::IObject>& record) {
        _onListAnswer(record, uri, point, false);
    };
}

content::ContentCallback WayscapeSceneManager::onRetryResultJsonLoadingDoneCallback(
    const std::string& uri) {
    return [this, uri](const std::shared_ptr<content::IObject>& record) {
        _onListAnswer(record, uri, {}, true);
    };
}

content::ContentCallback WayscapeSceneManager::onSearchResultJsonLoadingDoneCallback(
    const std::string& uri) {
    return [this, uri](const std::shared_ptr<content::IObject>& record) {
        _searchCommand.reset();
        _searchOf = SearchOf::Nobody;
        const bool unheard = _failureUnheard(PanoramaEventType::SearchResult);
        // The waiting request goes on after the host has its answer, and also where telling the
        // host throws: no other event would start it.
        try {
            _onSearchAnswer(record, uri, unheard);
        } catch (...) {
            _retryThatWaited();
            throw;
        }
        _retryThatWaited();
    };
}

void WayscapeSceneManager::_onSearchAnswer(const std::shared_ptr<content::IObject>& record,
                                           const std::string& uri, bool unheard) {
    switch (_judge(record)) {
        case Outcome::Read:
            // Replaced only by an answer that was read. After a failure or an answer of no
            // panorama it still holds the search before.
            _lastSearch = std::dynamic_pointer_cast<WayscapeRangeSearchResult>(record);
            if (!_lastSearch) {
                log2Error(kCoreTag, "unknown logic error: %s", uri.c_str());
                _fireEvent(PanoramaEventType::SearchResult, Action::UnexpectedAnswer);
            } else {
                common::log2Debug(kCoreTag, "Search result json parsing success.");
                _fireEvent(PanoramaEventType::SearchResult, Action::Succeeded, _lastSearch);
            }
            return;
        case Outcome::NoPanorama:
            log2Error(kCoreTag, "empty doc: %s", uri.c_str());
            _fireEvent(PanoramaEventType::SearchResult, Action::NoResult);
            return;
        case Outcome::Failed:
            log2Error(kCoreTag, "doc loading error: %s", uri.c_str());
            if (unheard) {
                _fireFailure(PanoramaEventType::SearchResult, record,
                             _rangeReader ? _rangeReader->getResultCode() : 3);
            }
            return;
    }
}

content::ContentCallback WayscapeSceneManager::onPreviewPrefetchingDoneCallback(
    const std::string&) {
    return [](const std::shared_ptr<content::IObject>&) {};
}

void WayscapeSceneManager::moveTo(std::uint32_t index) {
    if (!_ready) {
        log2Info(kCoreTag, "Wayscape is moving. The request is ignored.");
        _fireUpdate(Update::Refused);
        return;
    }
    // Index 0 is the result itself and index n the past panorama n - 1. With three past panoramas
    // 0 to 3 are taken, and 3 reads entry 2.
    if (!_result || index > _result->getPastStreets().size()) {
        _fireUpdate(Update::NoPanorama);
        return;
    }
    // The host, told of an answer whose move memory ran short for, moves on its own: the owed move
    // gives way once the host's has been made or refused. Where memory runs short for the host's,
    // it throws having changed nothing, and the owed move is still made.
    const bool moveOwed = _owedStep && _owedStep->told;
    if (index == 0) {
        _handleResultData(_result);
    } else {
        _handlePastData(_result->getPastStreets()[index - 1]);
    }
    if (moveOwed) {
        _forgetOwedStep();
    }
}

bool WayscapeSceneManager::_handleResultData(const std::shared_ptr<WayscapeResult>& result) {
    auto* terrain = _terrain();
    if (!terrain || !result) {
        return false;
    }
    // A panorama that the terrain already has gives Refused and starts nothing, so its depth map
    // goes on loading and `_ready` stays as it was.
    if (terrain->getPanoramaId() == result->getPanoId()) {
        _fireUpdate(Update::Refused);
        return false;
    }
    if (!_startMove(result->getPanoId(), result->getPosition(), result->getAngle(),
                    result->getImagePath(), &result->getShotTool())) {
        return false;
    }
    // The move has begun, whatever becomes of the depth map; the one of the panorama that it
    // replaces is no longer wanted.
    _cancelDepthMap();
    _downloadDepthMap(*result);
    return true;
}

bool WayscapeSceneManager::_handlePastData(
    const std::shared_ptr<content::data::WayscapePast>& past) {
    auto* terrain = _terrain();
    if (!terrain || !past) {
        return false;
    }
    if (terrain->getPanoramaId() == past->getPanoId()) {
        _fireUpdate(Update::Refused);
        return false;
    }
    common::log2Debug(kCoreTag, "==PastData pano ID : %s", past->getPanoId().c_str());
    // No shot tool is passed for a past panorama, so the masks are not made visible again when its
    // move ends.
    if (!_startMove(past->getPanoId(), past->getPosition(), past->getAngle(), past->getImagePath(),
                    nullptr)) {
        return false;
    }
    // A past panorama has no depth map of its own; the one of the panorama that it replaces is no
    // longer wanted.
    _cancelDepthMap();
    return true;
}

bool WayscapeSceneManager::_startMove(const std::string& panoId, const math::Vector3d& position,
                                      double angle, const std::string& imagePath,
                                      const std::string* shotTool) {
    auto* terrain = _terrain();
    auto info = std::make_shared<scene::panorama::PanoramaInfo>();
    const auto& shown = terrain->getCurrentPanoramaInfo();
    // The node stays at the panorama still shown until _reposition gives it the new place. The
    // first panorama has none before it and starts at its own position.
    info->setNodeCoord(shown ? shown->getPanoCoord() : position);
    info->setPanoId(panoId);
    info->setPanoCoord(position);
    info->setImagePath(imagePath);
    if (shotTool) {
        info->setShotTool(*shotTool);
    }
    // Stored under the id, from where _reposition reads it back to place the masks.
    terrain->getPanoramaSphere()->setNorthAngle(panoId, northOf(angle));
    // What allocates is done: from here on nothing can fail halfway through the move.
    for (const char* id : {kPreviewLayer, kTileLayer}) {
        if (const auto& layer = _renderView->getSceneManager()->getLayer(id)) {
            layer->reset();
        }
    }
    terrain->requestPanoramaUpdate(std::move(info));
    // From here _check and moveTo refuse, until _onPreUpdate ends the move or the manager is
    // enabled again.
    _ready = false;
    _engine->needDrawing();
    return true;
}

void WayscapeSceneManager::_fireEvent(PanoramaEventType type, Action action,
                                      const std::shared_ptr<base::object::IObject>& payload) {
    _dispatch(type, static_cast<std::uint32_t>(action), payload);
}

void WayscapeSceneManager::_fireUpdate(Update action) {
    _dispatch(PanoramaEventType::Updated, static_cast<std::uint32_t>(action), nullptr);
}

void WayscapeSceneManager::_dispatch(PanoramaEventType type, std::uint32_t action,
                                     const std::shared_ptr<base::object::IObject>& payload) {
    if (!_engine || !_renderView) {
        return;
    }
    const auto dispatcher =
        event::FindEventDispatcher(*_engine, *_renderView, event::AppEventCategory::Panorama);
    event::WayscapeEvent wayscape(this, type, static_cast<std::int32_t>(action));
    if (type == PanoramaEventType::RequestResult && action == 0 && _result) {
        wayscape.setData(*_result);
    }
    if (!dispatcher) {
        return;
    }
    if (payload) {
        dispatcher->dispatch(wayscape, payload);
    } else {
        dispatcher->dispatch(wayscape);
    }
}

scene::terrain::PanoramaSphereTerrain* WayscapeSceneManager::_terrain() const {
    return _renderView && _renderView->getSceneManager()
               ? dynamic_cast<scene::terrain::PanoramaSphereTerrain*>(
                     _renderView->getSceneManager()->getTerrain().get())
               : nullptr;
}

void WayscapeSceneManager::_onTerrainUpdate() {
    auto* terrain = _terrain();
    if (!terrain) {
        return;
    }
    // The terrain has switched: the scene follows it before the host is told, so that a telling
    // that memory runs out for leaves no part of the move undone.
    if (auto* tiles = findLayer<scene::layer::PanoramaSphereTileLayer>(_renderView, kTileLayer)) {
        tiles->moveSpot();
    }
    // The masks still stand at the old place. They stay hidden until _reposition has placed them
    // for the new panorama.
    _setMasksVisible(false);
    _transitionActive = true;
    _transitionTimer.start();
    // Tells the result's own panorama from a past one reached through moveTo, as listeners treat
    // the two differently.
    const bool main = _result && terrain->getPanoramaId() == _result->getPanoId();
    try {
        if (const auto minimap = WayscapeMinimapCameraSyncManager::Get(_engine, _renderView)) {
            minimap->setSceneLoaded(true);
        }
    } catch (const std::exception& error) {
        log2Error(kCoreTag, "the minimap of panorama %s is not told of it: %s",
                  terrain->getPanoramaId().c_str(), error.what());
    }
    _tellMove(main ? Update::MainShown : Update::OtherShown);
}

void WayscapeSceneManager::_tellMove(Update action) noexcept {
    // Older tellings go first, so that the host hears of the moves in their order. Where one of
    // them is still held back, this one queues behind it even though it could be sent now.
    if (!_tellUntold()) {
        _keepUntold(action);
        return;
    }
    try {
        _fireUpdate(action);
    } catch (const std::bad_alloc& error) {
        // A listener may have heard it: each hears a move's telling as often as it comes, and
        // keeps what it has made for it.
        log2Error(kCoreTag, "a move of panorama %s is told again later: %s",
                  _terrain() ? _terrain()->getPanoramaId().c_str() : kNoPanorama, error.what());
        _keepUntold(action);
    } catch (const std::exception& error) {
        log2Error(kCoreTag, "a move of panorama %s is not told of: %s",
                  _terrain() ? _terrain()->getPanoramaId().c_str() : kNoPanorama, error.what());
    }
}

void WayscapeSceneManager::_keepUntold(Update action) noexcept {
    // A full queue gives up its oldest entry: with A, B and C held and no room left, D leaves B, C
    // and D. This needs no memory, which matters because a shortage of it is what leads here.
    if (_untoldCount == _untold.size()) {
        std::move(_untold.begin() + 1, _untold.end(), _untold.begin());
        --_untoldCount;
    }
    _untold[_untoldCount++] = action;
    _untoldTries.owe();
}

bool WayscapeSceneManager::_tellUntold() noexcept {
    if (_untoldCount == 0) {
        return true;
    }
    if (!_untoldTries.isDue()) {
        return false;
    }
    while (_untoldCount > 0) {
        try {
            _fireUpdate(_untold[0]);
        } catch (const std::bad_alloc&) {
            // The entry stays at the front and the loop ends, so that no later move is told before
            // it. Any other exception is logged and its entry is dropped, or it would block the
            // queue for good.
            _untoldTries.owe();
            break;
        } catch (const std::exception& error) {
            log2Error(kCoreTag, "a move of a panorama is not told of: %s", error.what());
        }
        std::move(_untold.begin() + 1, _untold.begin() + _untoldCount, _untold.begin());
        --_untoldCount;
    }
    _untoldTries.tried();
    return _untoldCount == 0;
}

void WayscapeSceneManager::_onPreUpdate() {
    // The owed work comes before the test for a transition, since most frames have none and the
    // work must go on in them too. The order lets the host hear of past moves before a request or
    // step starts something new.
    _tellUntold();
    _askAgainForDepthMap();
    _askAgainForRequest();
    _goOnThatWasOwed();
    if (!_transitionActive) {
        return;
    }
    auto* terrain = _terrain();
    auto* preview = findLayer<scene::layer::PanoramaSpherePreviewLayer>(_renderView, kPreviewLayer);
    if (!terrain) {
        return;
    }
    // Without a preview layer there is nothing to wait for.
    const std::int64_t elapsed = std::max<std::int64_t>(_transitionTimer.getElapsedTime(), 1);
    // The move waits for the preview picture of the new panorama, but no longer than
    // kTransitionLimitMs, so a picture that never comes cannot hold it up. Each waiting frame asks
    // the policy again and calls for another frame, without which the wait might not be looked at
    // again.
    if (preview && elapsed < kTransitionLimitMs &&
        preview->getShapes(terrain->getPanoramaId()).empty()) {
        if (auto* policy = dynamic_cast<scene::layer::policy::PanoramaPreviewLayerPolicy*>(
                preview->getPolicy().get())) {
            policy->askAgain();
        }
        _engine->needDrawing();
        return;
    }
    if (auto* tiles = findLayer<scene::layer::PanoramaSphereTileLayer>(_renderView, kTileLayer)) {
        // The tiles of the panorama before are kept through the wait above and go only when the
        // new one has its preview or the time is up.
        tiles->removePrevShapes();
    }
    const auto& info = terrain->getCurrentPanoramaInfo();
    // The move ends only once the scene stands at the new place: where memory runs short for
    // that, the next frame places it again, whole, rather than leaving a move that never ends and
    // refuses every request after it.
    try {
        _reposition(info ? info->getPanoCoord() : math::Vector3d());
    } catch (const std::exception& error) {
        log2Error(kCoreTag, "the move to panorama %s ends at a later frame: %s",
                  terrain->getPanoramaId().c_str(), error.what());
        _engine->needDrawing();
        return;
    }
    _transitionActive = false;
    if (info && info->getShotTool()) {
        _setMasksVisible(true);
    }
    // Raised before Finished is told, so that a listener may ask for the next panorama from within
    // the event.
    _ready = true;
    _tellMove(Update::Finished);
    _engine->needDrawing();
}

// Masks are never taken out of the layer, only coloured: the fourth component is 1 when visible
// and 0 when hidden. A shape whose mesh or renderable is not there yet is passed over.
void WayscapeSceneManager::_setMasksVisible(bool visible) {
    auto* masks = findLayer<scene::layer::PanoramaSphereMaskingLayer>(_renderView, kMaskLayer);
    if (!masks) {
        return;
    }
    for (const auto& [key, shape] : masks->getShapes()) {
        if (!shape->getMeshes().empty() && !shape->getMeshes().front()->getRenderables().empty()) {
            shape->getMeshes().front()->getRenderables().front()->getMaterial()->setParameter(
                graphics::material::MaterialType::DiffuseColor, visible ? kShown : kHidden);
        }
    }
}

void WayscapeSceneManager::_reposition(const math::Vector3d& position) {
    auto* terrain = _terrain();
    const auto& info = terrain->getCurrentPanoramaInfo();
    if (info) {
        info->setNodeCoord(position);
    }
    terrain->correctTreePosition();
    scene::ICamera& camera = *_renderView->getSceneManager()->getCamera();
    camera.setPosition(position);
    std::optional<double> yaw;
    // A pitch of pi/2 turns the camera's own -Z view up to the horizon, and 0 leaves it looking
    // straight down. A tilt is taken off, so a positive one looks below the horizon. Looking at a
    // position sets the heading alone and stays level.
    double pitch = std::numbers::pi / 2;
    if (_lookAt.lookAtType == WayscapeLookAt::Position) {
        const math::Vector3d d = _lookAt.position - position;
        // The angle to north has no sign and lies between 0 and pi, so the side comes from x. The
        // yaw runs counterclockwise: a target due west at the same height gives pi/2, and one due
        // east gives 2 pi - pi/2, about 4.712.
        double a = d.radianBetween(math::Vector3d(0, 1, 0));
        if (d.x > 0) {
            a = panorama::AbsRadian(static_cast<float>(kTurn - a));
        }
        yaw = panorama::AbsRadian(static_cast<float>(a));
    } else if (_lookAt.lookAtType == WayscapeLookAt::PanTilt) {
        // Pan runs clockwise and yaw the other way. A pan of pi/2 gives about 4.712, the same as a
        // target due east.
        yaw = panorama::AbsRadian(static_cast<float>(kTurn - _lookAt.pan));
        pitch = std::numbers::pi / 2 - _lookAt.tilt;
    }
    if (yaw) {
        camera.setOrientation(scene::panorama::northRotation(*yaw) * aboutX(pitch));
    }
    // The direction serves one move, and later moves keep the camera's heading. It is cleared
    // after the camera has been turned, so where something below throws, the repeat finds the
    // camera already facing the right way.
    _lookAt.lookAtType = WayscapeLookAt::None;
    camera.updateTransform();

    const std::string& panoId = terrain->getPanoramaId();
    const auto move = [&](scene::IShape& shape) {
        shape.setPosition(position);
        shape.updateTransform();
    };
    if (auto* preview =
            findLayer<scene::layer::PanoramaSpherePreviewLayer>(_renderView, kPreviewLayer)) {
        for (const auto& [node, shape] : preview->getShapes(panoId)) {
            move(*shape);
        }
    }
    if (auto* tiles = findLayer<scene::layer::PanoramaSphereTileLayer>(_renderView, kTileLayer)) {
        for (const auto& level : tiles->getCurrentShapes()) {
            for (const auto& [key, shape] : level) {
                move(*shape);
            }
        }
    }
    if (auto* masks =
            findLayer<scene::layer::PanoramaSphereMaskingLayer>(_renderView, kMaskLayer)) {
        masks->placeMasks(panoId, position, terrain->getPanoramaSphere()->getNorthAngle(panoId));
    }
    _engine->needDrawing();
}

// Ends the loads and the search that waits. The request and the step that are owed are not part of
// it, and _doRelease drops them itself.
void WayscapeSceneManager::_cancelPending() {
    if (_requestCommand) {
        _requestCommand->cancel();
        _requestCommand.reset();
    }
    _cancelSearch();
    _waitingRetry.reset();
}

void WayscapeSceneManager::_doInitialize() {
    // The readers are shared with the content manager and kept here as well, because the loads
    // need their content types and the failure paths their result codes.
    _documentReader = std::make_shared<content::reader::WayscapeDocumentTypeReader>(_renderView);
    _rangeReader =
        std::make_shared<content::reader::WayscapeRangeSearchDocumentTypeReader>(_renderView);
    const auto& contents = _renderView->getContentManager();
    contents->addTypeReader(_documentReader);
    contents->addTypeReader(_rangeReader);
}

void WayscapeSceneManager::_doEnable() {
    _preUpdate =
        _engine->subscribe(AppEngineEventType::Update, this, &WayscapeSceneManager::_onPreUpdate);
    // Where the view has no sphere terrain at this moment, only frame updates are listened to, and
    // no change of panorama is noticed until the manager is enabled again.
    if (auto* terrain = _terrain()) {
        _terrainUpdate =
            terrain->subscribe(scene::terrain::PanoramaTerrainEventType::PanoramaChanged, this,
                               &WayscapeSceneManager::_onTerrainUpdate);
    }
    _ready = true;
}

// Loads under way are not cancelled here, so their answers may still come while the manager is
// disabled. Whatever is owed waits, as no frame update reaches it.
void WayscapeSceneManager::_doDisable() {
    _preUpdate.reset();
    _terrainUpdate.reset();
}

void WayscapeSceneManager::_doRelease() {
    // Their answers would reach a manager that has gone.
    _cancelPending();
    _untoldCount = 0;
    _untoldTries.clear();
    _owedRequest.reset();
    _requestTries.clear();
    _forgetOwedStep();
    // The readers are taken out by their content type, which is asked of the readers themselves,
    // so they are let go only after this.
    if (_renderView && _renderView->getContentManager()) {
        const auto& contents = _renderView->getContentManager();
        if (_documentReader) {
            contents->removeTypeReader(_documentReader->getContentType());
        }
        if (_rangeReader) {
            contents->removeTypeReader(_rangeReader->getContentType());
        }
    }
    _documentReader.reset();
    _rangeReader.reset();
}

}  // namespace orvex::app::api
