#pragma once
// The Preview view: the page rendered by a browser engine with the page's own address as
// base, so that its pictures, forms, styles and scripts work as in a browser. Links and form
// submissions never take the preview away from the page: the author's are handed back as
// requests, the page's own are refused. The page reads only its web: files of a disk web's
// folder, or a server web's own server, read-only.
#include "host/preview/preview_engine.h"

#include <nlohmann/json.hpp>

#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QLabel;

namespace fphost {

// Where a link or form of the previewed page leads.
struct PreviewTarget {
    enum class Kind { WebPage, Address };
    Kind kind;
    std::string where; // the page's path below the web's folder, or the address as it stands
};

// The address of an HTML page below the web's root address ("file:///home/ann/shop",
// "https://example.com/webs/shop") is a page of the web; anything else (another place, a
// picture) is an address for the opener.
PreviewTarget previewTargetOf(const std::string& address, const std::string& webRoot);

// To be called before the application object is made: what the browser engine needs then.
void preparePreviewEngine();

// A browser engine (its module loaded on first use) with the host's guards: the per-user
// folders closed to every page, and a sign-in answered only with the credentials known for the
// origin of the page's reach. Raises fp::HostError when the module cannot be loaded.
std::unique_ptr<PreviewEngine> makeGuardedEngine(QWidget* parent,
                                                 std::function<void(const PreviewEngine::Navigation&)> navigated,
                                                 std::function<void()> loaded,
                                                 std::function<void(const QString&)> titleChanged = {});

// The engine of the design view, with the same guards: the page's scripts off, the host's own
// script on, speaking through `hostMessage`.
std::unique_ptr<PreviewEngine> makeDesignEngine(QWidget* parent, const QString& hostScript,
                                                std::function<void(const QString&)> hostMessage,
                                                std::function<void()> loaded);

// Where the page at `pageAddress` (a file path or an http(s) address), `relativePath` below its
// web's root, is rendered from, and what it may reach.
struct RenderPlace {
    QUrl base;
    PreviewEngine::Reach reach;
};
RenderPlace renderPlaceOf(const std::string& pageAddress, const std::string& relativePath);

// The engine takes no larger page given as text.
inline constexpr std::size_t kLargestHtmlGivenAsText = 1500000;

// Whether the page given last to an engine is still loading, or was loaded too lately for its
// pictures to be painted; the automation waits for it.
class LoadWait {
public:
    void started() { loading_ = true; }
    void loaded()
    {
        loading_ = false;
        sinceLoaded_.start();
    }
    bool waiting() const;

private:
    bool loading_ = false;
    QElapsedTimer sinceLoaded_;
};

class PagePreview : public QWidget {
    Q_OBJECT
public:
    // Loads the browser engine when the first preview is made; when it cannot be loaded, the
    // preview shows why, and every script run in it fails with that.
    explicit PagePreview(QWidget* parent = nullptr);
    ~PagePreview() override;

    // Renders `html` as the page at `pageAddress` (a file path or an http(s) address), which is
    // `relativePath` below the web's root.
    void showPage(const std::string& html, const std::string& pageAddress, const std::string& relativePath);
    void clearPage();
    // Whether the page given last is still loading, or was loaded too lately to be painted.
    bool loading() const;

    // The answer of a script run in the page; `given` once the page has answered.
    struct Answer {
        bool given = false;
        std::string text;
    };
    // Starts a JavaScript expression in the rendered page (which has finished loading); the
    // answer comes through the event loop.
    std::shared_ptr<const Answer> startEvaluation(const std::string& expression);
    // Clicks, as the author would, the first element the CSS selector finds, scrolled into view;
    // answered once the click was given.
    std::shared_ptr<const Answer> startClick(const std::string& selector);
    // The expression's value as JSON; raises fp::HostError when the expression threw or the
    // click found nothing to click.
    static nlohmann::json valueOf(const Answer& answer);

signals:
    // A link or form of the page leads to another page of the web, or elsewhere.
    void pageRequested(const QString& relativePath);
    void addressRequested(const QString& address);
    // The page tried to go elsewhere by itself: told once for each page shown.
    void navigationRefused(const QString& message);
    // The author submitted a form that sends outside the web: what it would send, not sent.
    void submissionShown(const QString& text);

private:
    void takeNavigation(const PreviewEngine::Navigation& navigation);
    void followLink(const QUrl& url);
    void refuseNavigation(const QUrl& url);

    std::unique_ptr<PreviewEngine> engine_;
    std::string engineFailure_;
    std::string webRoot_;
    bool refusalTold_ = false;
    LoadWait load_;
};

} // namespace fphost
