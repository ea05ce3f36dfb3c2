#include "host/page_preview.h"

#include "host/page_text.h"
#include "platform/errors.h"

#include <QApplication>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <iostream>
#include <memory>
#include <unistd.h>

namespace fphost {

namespace {

constexpr const char* kFileScheme = "file";
constexpr const char* kSandboxOffNotice =
    "fphost: running as root, so the preview's renderer runs without its sandbox.\n";
constexpr const char* kNoAnswer = "The preview gave no answer to the script.";
constexpr const char* kScriptFailed = "The script failed in the preview: ";
// The pictures of a page loaded just now are painted a few frames later.
constexpr qint64 kPaintAfterLoadMs = 300;
// Larger pages are shown from their file: the engine takes no more given as text.
constexpr std::size_t kLargestHtmlGivenAsText = 1500000;

// The renderer's sandbox cannot start for root; for anyone else it stays on.
void turnOffSandboxForRoot()
{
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
    PreviewPage(PagePreview& preview, std::function<void(const QUrl&)> leads)
        : QWebEnginePage(&preview), leads_(std::move(leads))
    {
    }
    void expectOwnLoad() { ownLoad_ = true; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (!isMainFrame || ownLoad_ || url.scheme() == QStringLiteral("data")) {
            ownLoad_ = false;
            return true;
        }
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

} // namespace

PreviewTarget previewTargetOf(const std::string& address, const std::string& webRoot)
{
    const QUrl target = QUrl(QString::fromStdString(address))
                            .adjusted(QUrl::NormalizePathSegments | QUrl::RemoveFragment | QUrl::RemoveQuery);
    const QString root = QUrl(QString::fromStdString(webRoot)).adjusted(QUrl::StripTrailingSlash).toString() + '/';
    const QString full = target.toString();
    if (!webRoot.empty() && full.startsWith(root)) {
        const std::string inside = QUrl::fromPercentEncoding(full.mid(root.size()).toUtf8()).toStdString();
        if (isHtmlPageName(inside))
            return {PreviewTarget::Kind::WebPage, inside};
    }
    return {PreviewTarget::Kind::Address, address};
}

// The address of a page as the engine takes it, from a file path or an http(s) address.
QUrl pageUrl(const std::string& pageAddress)
{
    const QString address = QString::fromStdString(pageAddress);
    return address.startsWith('/') ? QUrl::fromLocalFile(address) : QUrl(address);
}

// The root of the web the page at `page` is `relativePath` below.
std::string webRootOf(const QUrl& page, const std::string& relativePath)
{
    QString root = page.toString();
    for (auto parts = std::count(relativePath.begin(), relativePath.end(), '/') + 1; parts > 0; --parts)
        root.truncate(std::max<qsizetype>(0, root.lastIndexOf('/')));
    return root.toStdString();
}

void preparePreviewEngine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

PagePreview::PagePreview(QWidget* parent) : QWidget(parent)
{
    turnOffSandboxForRoot();
    view_ = new QWebEngineView(this);
    view_->setObjectName(QStringLiteral("Preview"));
    view_->setPage(new PreviewPage(*this, [this](const QUrl& url) {
        const auto target = previewTargetOf(url.toString().toStdString(), webRoot_);
        if (target.kind == PreviewTarget::Kind::WebPage)
            emit pageRequested(QString::fromStdString(target.where));
        else
            emit addressRequested(url.toString());
    }));
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    connect(view_, &QWebEngineView::loadFinished, this, [this] {
        loading_ = false;
        sinceLoaded_.start();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

bool PagePreview::loading() const
{
    return loading_ || !sinceLoaded_.isValid() || sinceLoaded_.elapsed() < kPaintAfterLoadMs;
}

void PagePreview::showPage(const std::string& html, const std::string& pageAddress, const std::string& relativePath)
{
    const QUrl base = pageUrl(pageAddress);
    webRoot_ = webRootOf(base, relativePath);
    static_cast<PreviewPage*>(view_->page())->expectOwnLoad();
    loading_ = true;
    if (html.size() <= kLargestHtmlGivenAsText)
        view_->setHtml(QString::fromStdString(html), base);
    else
        view_->load(base);
}

void PagePreview::clearPage()
{
    webRoot_.clear();
    static_cast<PreviewPage*>(view_->page())->expectOwnLoad();
    loading_ = true;
    view_->setHtml(QString());
}

std::shared_ptr<const PagePreview::Answer> PagePreview::startEvaluation(const std::string& expression)
{
    // The expression goes in as a JSON text literal, so it is run exactly as it stands.
    const std::string script = "(function(){try{return JSON.stringify({value:(0,eval)(" +
                               nlohmann::json(expression).dump() +
                               ")});}catch(e){return JSON.stringify({error:String(e)});}})()";
    auto answer = std::make_shared<Answer>();
    view_->page()->runJavaScript(QString::fromStdString(script), [answer](const QVariant& value) {
        answer->text = value.toString().toStdString();
        answer->given = true;
    });
    return answer;
}

nlohmann::json PagePreview::valueOf(const Answer& answer)
{
    const auto result = nlohmann::json::parse(answer.text, nullptr, false);
    if (!result.is_object())
        throw fp::HostError(kNoAnswer);
    if (result.contains("error"))
        throw fp::HostError(kScriptFailed + result["error"].get<std::string>());
    return result.value("value", nlohmann::json());
}

} // namespace fphost
