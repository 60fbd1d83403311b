#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "base/event/Subscription.h"
#include "content/ContentFwd.h"
#include "content/LoadingOption.h"

namespace orvex::view {
class IRenderView;
}

namespace orvex::app {
class IAppEngine;
}

namespace orvex::app::config {

/// Loads a view's document, and asks for it again in the background where its answer failed for a
/// reason that passes (a 5xx or 429, a time-out, a connection that failed, an answer of 2xx that
/// could not be read): first after the downloader's first wait, no sooner than the server's
/// `Retry-After` asked, and then with the downloader's own waits, for as long as it is wanted. A
/// lasting failure, such as a 404, is not asked for again. Owned by a view manager; frame thread
/// only.
class ViewDocumentRetry {
public:
    /// Takes the answer of a document that was asked for again: the reader's, or its null data
    /// where it failed for good.
    using Apply = std::function<void(const std::shared_ptr<content::IObject>&)>;

    ViewDocumentRetry(IAppEngine* engine, view::IRenderView* view) : _engine(engine), _view(view) {}
    ~ViewDocumentRetry() { cancel(); }

    ViewDocumentRetry(const ViewDocumentRetry&) = delete;
    ViewDocumentRetry& operator=(const ViewDocumentRetry&) = delete;

    /// Cancels any document asked for again, then loads `request` at once and answers what came.
    /// Where its reader made nothing of it (`isUnread` says so of the answer) and it failed for a
    /// reason that passes, it is asked for again, and `apply` gets its answer among the engine's
    /// commands, as a call of the host's would, unless it is cancelled first.
    std::shared_ptr<content::IObject> load(
        const content::LoadingOption& request,
        const std::function<bool(const std::shared_ptr<content::IObject>&)>& isUnread, Apply apply);

    /// Whether a document waits to be asked for again or is under way.
    bool isAskingAgain() const { return _apply != nullptr; }

    /// Forgets the document asked for again, if any: nothing asks for it any more, and its answer
    /// is not applied.
    void cancel();

private:
    using TimePoint = std::chrono::steady_clock::time_point;

    void _askLater(std::chrono::milliseconds wait);
    void _onUpdate();
    void _onAnswer(const std::shared_ptr<content::IObject>& answer);

    IAppEngine* _engine;
    view::IRenderView* _view;
    content::LoadingOption _request;
    Apply _apply;
    TimePoint _askAt;
    base::event::Subscription _updates;
    std::shared_ptr<content::ICommand> _load;
    /// Held by the answer posted to the engine; it is applied only while this is the same.
    std::shared_ptr<const bool> _wanted;
};

}  // namespace orvex::app::config
