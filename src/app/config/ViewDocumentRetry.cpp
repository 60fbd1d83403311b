#include "app/config/ViewDocumentRetry.h"

#include <optional>
#include <utility>

#include "app/IAppEngine.h"
#include "base/command/Command.h"
#include "base/toolkit/Clock.h"
#include "common/Log.h"
#include "content/IContentManager.h"
#include "content/RetryWait.h"
#include "view/IRenderView.h"
#include "view/RenderViewEvent.h"

namespace orvex::app::config {

using base::io::net::DownloaderInfo;

namespace {

/// Whether the download ended in bytes that may yet be read: an answer of the service's, or a copy
/// of the disk cache, whose reading may have run short of memory, and which the content manager
/// drops and asks the service for where its reader refuses it.
bool isAnswer(const DownloaderInfo& info) {
    return info.code == DownloaderInfo::Success || info.isShortAnswer || info.fromDiskCache;
}

}  // namespace

std::shared_ptr<content::IObject> ViewDocumentRetry::load(
    const content::LoadingOption& request,
    const std::function<bool(const std::shared_ptr<content::IObject>&)>& isUnread, Apply apply) {
    cancel();
    // How the download ended, kept without allocating, since it is heard among its completions.
    struct Ended {
        bool passes = false;
        std::int64_t retryAfterSeconds = -1;
    };
    std::optional<Ended> ended;
    content::LoadingOption once = request;
    once.onDownloadEnded = [&ended](const DownloaderInfo& info) {
        ended =
            Ended{info.isPassing || isAnswer(info), info.isPassing ? info.retryAfterSeconds : -1};
    };
    const auto answer = _view->getContentManager()->loadSync(once);
    if (!answer || !ended || !ended->passes || !isUnread(answer)) {
        return answer;
    }

    const std::chrono::milliseconds wait = content::RetryWait(1, ended->retryAfterSeconds);
    try {
        _request = request;
        _request.retriesPassingFailures = true;
        _request.retriesUnreadAnswers = true;
        _apply = std::move(apply);
        _wanted = std::make_shared<const bool>(true);
        _askLater(wait);
    } catch (const std::exception& error) {
        cancel();
        common::log2Error(common::kCoreTag, "the view document %s is not asked for again: %s",
                          request.uri.text.c_str(), error.what());
        return answer;
    }
    common::log2Error(common::kCoreTag,
                      "the view document %s could not be loaded for now: it is asked for again in "
                      "%lld ms",
                      request.uri.text.c_str(), static_cast<long long>(wait.count()));
    return answer;
}

void ViewDocumentRetry::cancel() {
    _updates.reset();
    if (const auto load = std::exchange(_load, nullptr)) {
        load->cancel();
    }
    _apply = nullptr;
    _wanted = nullptr;
}

void ViewDocumentRetry::_askLater(std::chrono::milliseconds wait) {
    _askAt = base::toolkit::Clock::SteadyNow() + wait;
    _updates = _view->subscribe(view::RenderViewEventType::SceneUpdated, [this] { _onUpdate(); });
}

void ViewDocumentRetry::_onUpdate() {
    if (base::toolkit::Clock::SteadyNow() < _askAt) {
        return;
    }
    // Where memory is too short to ask, the next update asks.
    try {
        _load = _view->getContentManager()->load(
            _request,
            [this](const std::shared_ptr<content::IObject>& answer) { _onAnswer(answer); });
    } catch (const std::exception&) {
        return;
    }
    _updates.reset();
}

void ViewDocumentRetry::_onAnswer(const std::shared_ptr<content::IObject>& answer) {
    _load = nullptr;
    // Applied among the engine's commands, where a view is built, rather than among the content
    // manager's deliveries, which building it resets.
    try {
        _engine->invoke(
            base::command::MakeCommand([wanted = std::weak_ptr(_wanted), apply = _apply, answer] {
                if (wanted.lock()) {
                    apply(answer);
                }
            }));
    } catch (const std::exception&) {
        // Asked for once more, when memory may be back.
        try {
            _askLater(content::RetryWait(1));
        } catch (const std::exception& error) {
            common::log2Error(common::kCoreTag, "the view document %s is not asked for again: %s",
                              _request.uri.text.c_str(), error.what());
        }
        return;
    }
    _apply = nullptr;
}

}  // namespace orvex::app::config
