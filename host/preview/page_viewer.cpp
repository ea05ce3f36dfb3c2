/*
 * Runs a browser window around a guarded engine. Both public show methods build a URL and a reach
 * for showUrl, which keeps the reach to judge later links by and starts the load. The engine calls
 * back with navigations, the end of a load and titles; takeNavigation refuses a navigation, loads
 * it through showUrl or emits its address. When no engine can be made, the window still opens,
 * with the error as its text.
 */
#include "host/preview/page_viewer.h"

#include "host/preview/page_preview.h"
#include "host/page/page_text.h"
#include "platform/errors.h"
#include "platform/http.h"
#include "platform/ui/window_placement.h"

#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>

namespace fphost {

namespace {

constexpr const char* kViewerTitle = "fphost Viewer";
constexpr const char* kTitleSeparator = " \u2013 ";
constexpr const char* kNavigationRefused = "The viewer stays on the page: it went to %1 by itself, not by your click.";
constexpr const char* kFormNotSent = "The viewer does not send forms: this one sends to %1.";
constexpr QSize kViewerSize{800, 600};

// The added slash keeps sibling names apart: /a/shop/x.htm is inside /a/shop, /a/shopping/x.htm is
// not. An empty folder, as showServerFile gives, holds nothing.
bool isInside(const QString& path, const QString& folder)
{
    return !folder.isEmpty() && (path == folder || path.startsWith(folder + '/'));
}

// A page or picture the window shows itself, once the link is followed.
bool isShownHere(const QUrl& url, const PreviewEngine::Reach& reach)
{
    const QString name = url.path();
    if (!isHtmlPageName(name.toStdString()) && !isPictureName(name.toStdString()))
        return false;
    if (url.isLocalFile())
        return isInside(QFileInfo(url.toLocalFile()).absoluteFilePath(), reach.folder);
    // From a server only pictures stay here; its pages go out as addresses. Both origins come from
    // parseAddress, so they compare as text.
    return !reach.origin.isEmpty() && isPictureName(name.toStdString()) &&
           QString::fromStdString(fp::http::parseAddress(url.toString().toStdString()).origin()) == reach.origin;
}

} // namespace

PageViewer::PageViewer(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QString::fromUtf8(kObjectName));
    setWindowTitle(QString::fromUtf8(kViewerTitle));
    resize(kViewerSize);
    try {
        engine_ = makeGuardedEngine(
            this, [this](const PreviewEngine::Navigation& navigation) { takeNavigation(navigation); },
            [this] { load_.loaded(); },
            [this](const QString& title) { showTitle(title); });
        setCentralWidget(engine_->view());
    } catch (const fp::Error& error) {
        auto* failure = new QLabel(QString::fromUtf8(error.what()), this);
        failure->setWordWrap(true);
        setCentralWidget(failure);
    }
}

PageViewer::~PageViewer() = default;

void PageViewer::showFile(const std::string& path, const std::string& folder)
{
    showUrl(QUrl::fromLocalFile(QString::fromStdString(path)), {QString::fromStdString(folder), {}});
}

void PageViewer::showServerFile(const std::string& address)
{
    showUrl(QUrl(QString::fromStdString(address)),
            {{}, QString::fromStdString(fp::http::parseAddress(address).origin())});
}

void PageViewer::showUrl(const QUrl& url, const PreviewEngine::Reach& reach)
{
    // For a followed link this is reach_ itself: the link keeps the reach of the file first shown.
    reach_ = reach;
    showTitle(url.fileName());
    statusBar()->clearMessage();
    if (!isVisible())
        fp::ui::centreOnHostWindow(*this);
    show();
    raise();
    activateWindow();
    if (!engine_)
        return;
    // Told before the engine is asked, so that its loaded callback cannot come ahead of the start.
    load_.started();
    engine_->showAddress(url, reach);
}

bool PageViewer::loading() const
{
    return engine_ && load_.waiting();
}

void PageViewer::takeNavigation(const PreviewEngine::Navigation& navigation)
{
    const QString where = navigation.url.toString();
    if (!navigation.byAuthor)
        return tell(QString::fromUtf8(kNavigationRefused).arg(where));
    // Tested before isShownHere, since a form may send to a page of the folder, which would
    // otherwise simply open.
    if (navigation.submission)
        return tell(QString::fromUtf8(kFormNotSent).arg(navigation.submission->action.toString()));
    if (isShownHere(navigation.url, reach_))
        return showUrl(navigation.url, reach_);
    emit addressRequested(navigation.url.isLocalFile() ? navigation.url.toLocalFile() : where);
}

void PageViewer::showTitle(const QString& title)
{
    if (!title.isEmpty())
        setWindowTitle(title + kTitleSeparator + kViewerTitle);
}

void PageViewer::tell(const QString& message)
{
    statusBar()->showMessage(message);
}

} // namespace fphost
