#pragma once
// The host's own browser window: one local page or picture, or a picture of a server web, shown
// by the Preview's guarded engine. A local file may read only the files of its folder, a server's
// only that server, read-only, with the credentials the host knows for it; the per-user folders
// stay closed. The page's own navigations are refused; the author's links stay in the window
// for a page or picture of its folder and are handed on as addresses otherwise.
#include "host/preview/page_preview.h"
#include "host/preview/preview_engine.h"

#include <QMainWindow>

#include <memory>
#include <string>

namespace fphost {

class PageViewer : public QMainWindow {
    Q_OBJECT
public:
    // The automation sees the window as a form of this name.
    static constexpr const char* kObjectName = "frmViewer";

    explicit PageViewer(QWidget* parent);
    ~PageViewer() override;

    // Shows the local file at `path` (a page or a picture), which may read the files below `folder`.
    void showFile(const std::string& path, const std::string& folder);
    // Shows the file at the http(s) `address` of a web's server.
    void showServerFile(const std::string& address);
    // Whether the file given last is still loading, or was loaded too lately to be painted.
    bool loading() const;

signals:
    // The author followed a link to what the window does not show itself.
    void addressRequested(const QString& address);

private:
    void showUrl(const QUrl& url, const PreviewEngine::Reach& reach);
    void takeNavigation(const PreviewEngine::Navigation& navigation);
    // "TITLE – fphost Viewer": the document's own title (a picture's names its size), else the file's name.
    void showTitle(const QString& title);
    void tell(const QString& message);

    std::unique_ptr<PreviewEngine> engine_;
    PreviewEngine::Reach reach_;
    LoadWait load_;
};

} // namespace fphost
