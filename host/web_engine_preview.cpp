// The Preview view's browser engine: Qt WebEngine, in the module the host loads for it.
#include "host/preview_engine.h"

#include <QWebEnginePage>
#include <QWebEngineView>

#include <iostream>
#include <unistd.h>

namespace fphost {
namespace {

constexpr const char* kSandboxOffNotice =
    "fphost: running as root, so the preview's renderer runs without its sandbox.\n";

// The renderer's sandbox cannot start for root; for anyone else it stays on.
void turnOffSandboxForRoot()
{
    // Kept for the life of the process, so the user check and the notice run once however many
    // previews are made.
    static bool checked = false;
    if (checked)
        return;
    checked = true;
    if (::geteuid() != 0)
        return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    std::cerr << kSandboxOffNotice << std::flush;
}

// Renders only what it is given: every navigation the page itself starts is handed out.
class PreviewPage final : public QWebEnginePage {
public:
    PreviewPage(QObject* parent, std::function<void(const QUrl&)> leads)
        : QWebEnginePage(parent), leads_(std::move(leads))
    {
    }
    // Marks the coming request as the host's own. Call it right before each load the host starts;
    // otherwise acceptNavigationRequest would refuse an http address and hand it to leads_ as if
    // the page had asked.
    void expectOwnLoad() { ownLoad_ = true; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // setHtml passes its content to the engine as a data: address, so that scheme is let
        // through too.
        if (!isMainFrame || ownLoad_ || url.scheme() == QStringLiteral("data")) {
            ownLoad_ = false;
            return true;
        }
        // Refused without telling leads_, so the view keeps what it shows.
        if (type == NavigationTypeReload || type == NavigationTypeBackForward)
            return false;
        if (url.hasFragment() && url.adjusted(QUrl::RemoveFragment) == this->url().adjusted(QUrl::RemoveFragment))
            return true;
        // Handed out after the engine is done with this request.
        QMetaObject::invokeMethod(this, [this, url] { leads_(url); }, Qt::QueuedConnection);
        return false;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    std::function<void(const QUrl&)> leads_;
    bool ownLoad_ = false;
};

class WebEnginePreview final : public PreviewEngine {
public:
    WebEnginePreview(QWidget* parent, Callbacks callbacks)
    {
        // Comes before the view is made, because the engine reads the environment when it starts.
        turnOffSandboxForRoot();
        view_ = new QWebEngineView(parent);
        view_->setObjectName(QStringLiteral("Preview"));
        // The view is the page's parent and the given widget is the view's, so Qt deletes both;
        // this object must not be used once that widget is gone.
        page_ = new PreviewPage(view_, std::move(callbacks.navigationRequested));
        view_->setPage(page_);
        view_->setContextMenuPolicy(Qt::NoContextMenu);
        // The success flag of loadFinished is dropped, so loaded also runs after a failed load.
        QObject::connect(view_, &QWebEngineView::loadFinished, view_, [loaded = std::move(callbacks.loaded)] { loaded(); });
    }

    QWidget* view() override { return view_; }

    void showHtml(const QString& html, const QUrl& base) override
    {
        page_->expectOwnLoad();
        view_->setHtml(html, base);
    }

    void showAddress(const QUrl& address) override
    {
        page_->expectOwnLoad();
        view_->load(address);
    }

    void runScript(const QString& script, std::function<void(const QString&)> answered) override
    {
        // The answer arrives later, through the event loop. A result with no text form, such as
        // undefined, arrives as an empty string.
        page_->runJavaScript(script, [answered = std::move(answered)](const QVariant& value) { answered(value.toString()); });
    }

private:
    QWebEngineView* view_;
    PreviewPage* page_;
};

} // namespace
} // namespace fphost

extern "C" Q_DECL_EXPORT fphost::PreviewEngine* fphost_make_preview_engine(QWidget* parent,
                                                                           fphost::PreviewEngine::Callbacks callbacks)
{
    // Nothing here keeps the pointer, so the caller has to delete it.
    return new fphost::WebEnginePreview(parent, std::move(callbacks));
}
