/*
 * Shows a page in a browser engine that is loaded from a module at run time, and runs scripts in
 * it. showPage and clearPage start a load, whose end the engine reports through a callback;
 * loading() stays true until a moment after that. A link followed in the page comes back through
 * followLink, which sorts it into a page of the web or an outside address and emits a signal.
 * Where the engine cannot be loaded a label says so, and the other methods go on working without
 * it.
 */
#include "host/page_preview.h"

#include "host/page_text.h"
#include "host/preview_engine.h"
#include "platform/errors.h"

#include <QApplication>
#include <QLabel>
#include <QLibrary>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace fphost {

namespace {

constexpr const char* kNoAnswer = "The preview gave no answer to the script.";
constexpr const char* kScriptFailed = "The script failed in the preview: ";
constexpr const char* kEngineUnloadable = "The preview cannot be shown: its browser engine did not load: ";
// The pictures of a page loaded just now are painted a few frames later.
constexpr qint64 kPaintAfterLoadMs = 300;
// Larger pages are shown from their file: the engine takes no more given as text.
constexpr std::size_t kLargestHtmlGivenAsText = 1500000;

// The module is loaded once and stays: the engines it made live on in their previews.
MakePreviewEngine loadPreviewEngine()
{
    // The module is looked for relative to the program's own folder, so the application object
    // must exist by now. `module` going out of scope does not unload the library.
    QLibrary module(QCoreApplication::applicationDirPath() + kPreviewEngineModule);
    const auto make = reinterpret_cast<MakePreviewEngine>(module.resolve(kMakePreviewEngine));
    // Null both when the library did not load and when it lacks the function.
    if (!make)
        throw fp::HostError(kEngineUnloadable + module.errorString().toStdString());
    return make;
}

PreviewEngine* makePreviewEngine(QWidget* parent, PreviewEngine::Callbacks callbacks)
{
    // Initialised by the first call; if loading throws, the static stays unset and the next
    // preview tries again.
    static const MakePreviewEngine make = loadPreviewEngine();
    return make(parent, std::move(callbacks));
}

} // namespace

PreviewTarget previewTargetOf(const std::string& address, const std::string& webRoot)
{
    // Dot segments are resolved before the comparison, so an address that climbs out of the root
    // is not taken for a page inside it.
    const QUrl target = QUrl(QString::fromStdString(address))
                            .adjusted(QUrl::NormalizePathSegments | QUrl::RemoveFragment | QUrl::RemoveQuery);
    // The slash at the end keeps a root named web from matching a neighbour named web2.
    const QString root = QUrl(QString::fromStdString(webRoot)).adjusted(QUrl::StripTrailingSlash).toString() + '/';
    const QString full = target.toString();
    // An empty root would become a lone slash here and match every path that begins with one.
    if (!webRoot.empty() && full.startsWith(root)) {
        // The part below the root, decoded: "shop/../a%20b.htm?x=1" gives "a b.htm".
        const std::string inside = QUrl::fromPercentEncoding(full.mid(root.size()).toUtf8()).toStdString();
        if (isHtmlPageName(inside))
            return {PreviewTarget::Kind::WebPage, inside};
    }
    // The address as it came, its query and fragment still on it.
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
    // One part of the address is cut off for each part of the relative path: "shop/cart.htm" has
    // one slash, so two cuts turn ".../web/shop/cart.htm" into ".../web". Without a slash left the
    // root becomes empty.
    for (auto parts = std::count(relativePath.begin(), relativePath.end(), '/') + 1; parts > 0; --parts)
        root.truncate(std::max<qsizetype>(0, root.lastIndexOf('/')));
    return root.toStdString();
}

void preparePreviewEngine()
{
    // Takes effect only when set before the application object is created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

PagePreview::PagePreview(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    try {
        engine_.reset(makePreviewEngine(this, {[this](const QUrl& url) { followLink(url); },
                                               [this] {
                                                   loading_ = false;
                                                   sinceLoaded_.start();
                                               }}));
        layout->addWidget(engine_->view());
    } catch (const fp::Error& error) {
        // Kept for startEvaluation, which gives it as the answer to each script.
        engineFailure_ = error.what();
        auto* failure = new QLabel(QString::fromStdString(engineFailure_), this);
        failure->setWordWrap(true);
        layout->addWidget(failure);
    }
}

PagePreview::~PagePreview() = default;

void PagePreview::followLink(const QUrl& url)
{
    const auto target = previewTargetOf(url.toString().toStdString(), webRoot_);
    if (target.kind == PreviewTarget::Kind::WebPage)
        emit pageRequested(QString::fromStdString(target.where));
    else
        emit addressRequested(url.toString());
}

bool PagePreview::loading() const
{
    // Without an engine nothing is ever loading, so nobody waits for it. With one, an invalid
    // timer means that no load has finished yet.
    return engine_ && (loading_ || !sinceLoaded_.isValid() || sinceLoaded_.elapsed() < kPaintAfterLoadMs);
}

void PagePreview::showPage(const std::string& html, const std::string& pageAddress, const std::string& relativePath)
{
    const QUrl base = pageUrl(pageAddress);
    // Set even without an engine, and before the load, since followLink measures links against it.
    webRoot_ = webRootOf(base, relativePath);
    if (!engine_)
        return;
    loading_ = true;
    if (html.size() <= kLargestHtmlGivenAsText)
        engine_->showHtml(QString::fromStdString(html), base);
    else
        engine_->showAddress(base);
}

void PagePreview::clearPage()
{
    webRoot_.clear();
    if (!engine_)
        return;
    // The empty page is a load like any other, and its end is reported too.
    loading_ = true;
    engine_->showHtml(QString(), QUrl());
}

std::shared_ptr<const PagePreview::Answer> PagePreview::startEvaluation(const std::string& expression)
{
    // The expression goes in as a JSON text literal, so it is run exactly as it stands.
    const std::string script = "(function(){try{return JSON.stringify({value:(0,eval)(" +
                               nlohmann::json(expression).dump() +
                               ")});}catch(e){return JSON.stringify({error:String(e)});}})()";
    // Shared with the callback, so an answer that arrives after the caller has dropped its copy
    // still has a place to go. `given` is set after the text.
    auto answer = std::make_shared<Answer>();
    if (!engine_) {
        answer->text = nlohmann::json{{"error", engineFailure_}}.dump();
        answer->given = true;
        return answer;
    }
    // The indirect eval runs the expression in the page's global scope, and both outcomes come
    // back as one JSON object: "1+1" gives a value of 2, an exception its text as the error.
    engine_->runScript(QString::fromStdString(script), [answer](const QString& value) {
        answer->text = value.toStdString();
        answer->given = true;
    });
    return answer;
}

nlohmann::json PagePreview::valueOf(const Answer& answer)
{
    // Parsed without exceptions: an empty or broken answer becomes a discarded value, which is no
    // object.
    const auto result = nlohmann::json::parse(answer.text, nullptr, false);
    if (!result.is_object())
        throw fp::HostError(kNoAnswer);
    if (result.contains("error"))
        throw fp::HostError(kScriptFailed + result["error"].get<std::string>());
    // An expression that yields undefined leaves no value in the JSON, and null stands for it.
    return result.value("value", nlohmann::json());
}

} // namespace fphost
