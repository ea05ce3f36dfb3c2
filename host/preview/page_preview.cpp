/*
 * Runs a browser engine, loaded from a module, inside a widget, and decides what its page may
 * reach and where its links lead. The engine reports back through callbacks: finished loads go to
 * `load_`, navigations to takeNavigation, which sorts them against `webRoot_` into signals.
 * showPage sets that root, so it has to come before the links of a page can be told apart. Scripts
 * and clicks return a shared Answer that is filled in later, and valueOf turns it into a value or
 * an exception. Without an engine `engine_` stays null, and the methods that would use it check
 * for that first.
 */
#include "host/preview/page_preview.h"

#include "host/page/page_text.h"
#include "platform/credentials.h"
#include "platform/errors.h"
#include "platform/http.h"
#include "platform/install.h"
#include "platform/module_loader.h"

#include <QApplication>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace fphost {

namespace {

constexpr const char* kNoAnswer = "The preview gave no answer to the script.";
constexpr const char* kScriptFailed = "The script failed in the preview: ";
constexpr const char* kEngineUnloadable = "The preview cannot be shown: its browser engine did not load: ";
constexpr const char* kNavigationRefused = "The preview stays on the page: it went to ";
constexpr const char* kNavigationRefusedEnd = " by itself, not by your click.";
constexpr const char* kSubmissionNotSent =
    "This form sends its fields outside the web. The preview did not send them:\n\n";
constexpr const char* kNoFields = "(no fields)";
constexpr const char* kNoElementMatches = "No element of the previewed page matches the selector ";
constexpr const char* kElementNotShown = "The element the selector finds is not shown: ";
constexpr const char* kNotASelector = " is not a CSS selector: ";
// Found in the host's own world, where the page's scripts cannot stand in for the DOM's calls.
constexpr const char* kPlaceOfElement = R"JS((() => {
  let el;
  try { el = document.querySelector(%1); } catch (e) { return JSON.stringify({unreadable: e.message}); }
  if (!el) return JSON.stringify({place: null});
  el.scrollIntoView({block: 'center', inline: 'center'});
  const box = el.getBoundingClientRect();
  const clamp = (v, most) => Math.max(0, Math.min(most - 1, v));
  return JSON.stringify({place: box.width || box.height
      ? [clamp(box.left + box.width / 2, innerWidth), clamp(box.top + box.height / 2, innerHeight)] : []});
})())JS";
// The pictures of a page loaded just now are painted a few frames later.
constexpr qint64 kPaintAfterLoadMs = 300;

// The module is loaded once and stays: the engines it made live on in their previews.
MakePreviewEngine loadPreviewEngine()
{
    // The loader's reason is kept as the end of the message, behind words that tell the user what
    // cannot be shown. The cast is unchecked, so the module's entry must have exactly the type
    // MakePreviewEngine.
    try {
        return reinterpret_cast<MakePreviewEngine>(
            fp::moduleEntry(fp::platformLibraryFolder() + kPreviewEngineModule, kMakePreviewEngine));
    } catch (const fp::Error& e) {
        throw fp::HostError(kEngineUnloadable + std::string(e.what()));
    }
}

PreviewEngine* makePreviewEngine(QWidget* parent, PreviewEngine::Callbacks callbacks)
{
    // A static whose initializer throws stays uninitialized, so after a failed load the next
    // preview tries the module again; after a successful one the same function is reused.
    static const MakePreviewEngine make = loadPreviewEngine();
    return make(parent, std::move(callbacks));
}

} // namespace

PreviewTarget previewTargetOf(const std::string& address, const std::string& webRoot)
{
    const QUrl target = QUrl(QString::fromStdString(address))
                            .adjusted(QUrl::NormalizePathSegments | QUrl::RemoveFragment | QUrl::RemoveQuery);
    // The slash at the end keeps a neighbour such as ".../shop2/a.htm" from passing as a page of
    // ".../shop"; stripping one first avoids a double slash that no address would match.
    const QString root = QUrl(QString::fromStdString(webRoot)).adjusted(QUrl::StripTrailingSlash).toString() + '/';
    const QString full = target.toString();
    // An empty root, as clearPage leaves it, makes every target an address.
    if (!webRoot.empty() && full.startsWith(root)) {
        const std::string inside = QUrl::fromPercentEncoding(full.mid(root.size()).toUtf8()).toStdString();
        if (isHtmlPageName(inside))
            return {PreviewTarget::Kind::WebPage, inside};
    }
    // The address goes back as it came, with its query and fragment, since only the comparison
    // needed them removed.
    return {PreviewTarget::Kind::Address, address};
}

// The address of a page as the engine takes it, from a file path or an http(s) address.
QUrl pageUrl(const std::string& pageAddress)
{
    const QString address = QString::fromStdString(pageAddress);
    // A file path is not parsed as a URL: in "/home/ann/a#b.htm" the "#b.htm" belongs to the name
    // and would otherwise become a fragment.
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

namespace {

// What a page of a web at `webRoot` may reach: the web's folder, or its server.
PreviewEngine::Reach reachOf(const QUrl& page, const std::string& webRoot)
{
    // Just one half of the reach is filled: a folder for a page on disk, an origin for a page on a
    // server.
    if (page.isLocalFile())
        return {QUrl(QString::fromStdString(webRoot)).toLocalFile(), {}};
    return {{}, QString::fromStdString(fp::http::parseAddress(page.toString().toStdString()).origin())};
}

// The per-user folders: the registry and its secret key, and the add-ins' working files.
QStringList closedFolders()
{
    return {QString::fromStdString(fp::configHome() + "/fphost"), QString::fromStdString(fp::stateHome())};
}

// Credentials already given or remembered for the origin, where they may be sent.
std::optional<PreviewEngine::Credentials> knownCredentialsFor(const QString& origin)
{
    const std::string name = origin.toStdString();
    // Asked before the lookup, so that credentials are not even fetched for an origin they may not
    // be sent to.
    if (!fp::http::mayCarryCredentials(fp::http::parseAddress(name)))
        return std::nullopt;
    const auto known = fp::knownCredentials(name);
    if (!known)
        return std::nullopt;
    return PreviewEngine::Credentials{QString::fromStdString(known->user), QString::fromStdString(known->password)};
}

// Why the element of the selector (`quoted` as JSON text) could not be clicked.
std::string clickFailure(const nlohmann::json& found, const std::string& quoted)
{
    // The order matters: a reply that is no object has no keys to ask for, and an unreadable
    // selector has no "place", which would otherwise read as no match. What remains is the empty
    // place of an element without a size.
    if (!found.is_object())
        return kNoAnswer;
    if (found.contains("unreadable"))
        return quoted + kNotASelector + found["unreadable"].get<std::string>();
    if (found.value("place", nlohmann::json()).is_null())
        return kNoElementMatches + quoted + ".";
    return kElementNotShown + quoted + ".";
}

QString submissionText(const PreviewEngine::Submission& submission)
{
    QString text = QString::fromUtf8(kSubmissionNotSent) + submission.method + ' ' + submission.action.toString();
    for (const auto& [name, value] : submission.fields)
        text += '\n' + name + QStringLiteral(" = ") + value;
    if (submission.fields.isEmpty())
        text += '\n' + QString::fromUtf8(kNoFields);
    return text;
}

} // namespace

void preparePreviewEngine()
{
    // Qt takes this attribute into account when the application object is constructed; set later,
    // it has no effect.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

std::unique_ptr<PreviewEngine> makeGuardedEngine(QWidget* parent,
                                                 std::function<void(const PreviewEngine::Navigation&)> navigated,
                                                 std::function<void()> loaded,
                                                 std::function<void(const QString&)> titleChanged)
{
    // The callbacks are filled by position. The two empty ones at the end are the host script and
    // its message handler, which only the design view's engine gets.
    return std::unique_ptr<PreviewEngine>(makePreviewEngine(
        parent, {std::move(navigated), std::move(loaded), knownCredentialsFor, closedFolders(), std::move(titleChanged), {}, {}}));
}

std::unique_ptr<PreviewEngine> makeDesignEngine(QWidget* parent, const QString& hostScript,
                                                std::function<void(const QString&)> hostMessage,
                                                std::function<void()> loaded)
{
    // Navigations are dropped here: a link in the design view leads nowhere and raises no signal.
    PreviewEngine::Callbacks callbacks{[](const PreviewEngine::Navigation&) {}, std::move(loaded), knownCredentialsFor,
                                       closedFolders(), {}, hostScript, std::move(hostMessage)};
    return std::unique_ptr<PreviewEngine>(makePreviewEngine(parent, std::move(callbacks)));
}

RenderPlace renderPlaceOf(const std::string& pageAddress, const std::string& relativePath)
{
    const QUrl base = pageUrl(pageAddress);
    return {base, reachOf(base, webRootOf(base, relativePath))};
}

PagePreview::PagePreview(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    try {
        engine_ = makeGuardedEngine(
            this, [this](const PreviewEngine::Navigation& navigation) { takeNavigation(navigation); },
            [this] { load_.loaded(); });
        layout->addWidget(engine_->view());
    } catch (const fp::Error& error) {
        // The reason is kept as well as shown, because startEvaluation and startClick answer with
        // it later.
        engineFailure_ = error.what();
        auto* failure = new QLabel(QString::fromStdString(engineFailure_), this);
        failure->setWordWrap(true);
        layout->addWidget(failure);
    }
}

PagePreview::~PagePreview() = default;

void PagePreview::takeNavigation(const PreviewEngine::Navigation& navigation)
{
    // This comes before any look at the target, so a page cannot move the preview even to another
    // page of its own web.
    if (!navigation.byAuthor)
        return refuseNavigation(navigation.url);
    const auto target = previewTargetOf(navigation.url.toString().toStdString(), webRoot_);
    // A form aimed at a page of the web falls through to followLink, which opens that page and
    // passes none of the fields on.
    if (navigation.submission && target.kind == PreviewTarget::Kind::Address)
        emit submissionShown(submissionText(*navigation.submission));
    else
        followLink(navigation.url);
}

void PagePreview::refuseNavigation(const QUrl& url)
{
    // A page that keeps trying to leave would otherwise repeat the message; showPage and clearPage
    // allow it again.
    if (refusalTold_)
        return;
    refusalTold_ = true;
    emit navigationRefused(kNavigationRefused + url.toString() + kNavigationRefusedEnd);
}

void PagePreview::followLink(const QUrl& url)
{
    const auto target = previewTargetOf(url.toString().toStdString(), webRoot_);
    if (target.kind == PreviewTarget::Kind::WebPage)
        emit pageRequested(QString::fromStdString(target.where));
    else
        emit addressRequested(url.toString());
}

bool LoadWait::waiting() const
{
    // Before the first load has finished the timer is invalid, which also counts as waiting.
    // Afterwards, 120 ms since the load is still waiting and 300 ms is not.
    return loading_ || !sinceLoaded_.isValid() || sinceLoaded_.elapsed() < kPaintAfterLoadMs;
}

bool PagePreview::loading() const
{
    // Without an engine no load will ever finish, so this must be false or whoever waits for it
    // would wait forever.
    return engine_ && load_.waiting();
}

void PagePreview::showPage(const std::string& html, const std::string& pageAddress, const std::string& relativePath)
{
    const QUrl base = pageUrl(pageAddress);
    webRoot_ = webRootOf(base, relativePath);
    refusalTold_ = false;
    if (!engine_)
        return;
    // Marked before the page is handed over: a load reported during that call would otherwise be
    // overwritten and the wait would not end.
    load_.started();
    // The limit counts UTF-8 bytes. Above it the engine reads the page from `base`, so what
    // appears is what is stored there, not the `html` passed in.
    const auto reach = reachOf(base, webRoot_);
    // Larger pages are shown from their file.
    if (html.size() <= kLargestHtmlGivenAsText)
        engine_->showHtml(QString::fromStdString(html), base, reach);
    else
        engine_->showAddress(base, reach);
}

void PagePreview::clearPage()
{
    webRoot_.clear();
    refusalTold_ = false;
    if (!engine_)
        return;
    load_.started();
    engine_->showHtml(QString(), QUrl(), {});
}

std::shared_ptr<const PagePreview::Answer> PagePreview::startEvaluation(const std::string& expression)
{
    // The expression goes in as a JSON text literal, so it is run exactly as it stands.
    const std::string script = "(function(){try{return JSON.stringify({value:(0,eval)(" +
                               nlohmann::json(expression).dump() +
                               ")});}catch(e){return JSON.stringify({error:String(e)});}})()";
    // The callback holds its own share of the answer, so the caller may drop the returned pointer
    // before the page replies.
    auto answer = std::make_shared<Answer>();
    if (!engine_) {
        // Answered at once, without the event loop, in the same JSON form as a script that threw,
        // so valueOf needs no special case.
        answer->text = nlohmann::json{{"error", engineFailure_}}.dump();
        answer->given = true;
        return answer;
    }
    engine_->runScript(QString::fromStdString(script), [answer](const QString& value) {
        answer->text = value.toStdString();
        answer->given = true;
    });
    return answer;
}

std::shared_ptr<const PagePreview::Answer> PagePreview::startClick(const std::string& selector)
{
    auto answer = std::make_shared<Answer>();
    if (!engine_) {
        answer->text = nlohmann::json{{"failure", engineFailure_}}.dump();
        answer->given = true;
        return answer;
    }
    // The JSON text serves twice: as the string literal put into the script, where quotes in a
    // selector such as a[href="x"] cannot end it early, and as the name of the selector in
    // messages.
    const std::string quoted = nlohmann::json(selector).dump();
    const QString script = QString::fromUtf8(kPlaceOfElement).arg(QString::fromStdString(quoted));
    engine_->runHostScript(script, [this, answer, quoted](const QString& value) {
        const auto found = nlohmann::json::parse(value.toStdString(), nullptr, false);
        const auto place = found.is_object() ? found.value("place", nlohmann::json()) : nlohmann::json();
        // Only a pair of coordinates can be clicked. A null place, an empty one and an unparsable
        // reply all have a size other than 2 and go to clickFailure.
        if (place.size() == 2) {
            engine_->click(QPoint(place[0].get<int>(), place[1].get<int>()));
            answer->text = nlohmann::json{{"value", nullptr}}.dump();
        } else {
            answer->text = nlohmann::json{{"failure", clickFailure(found, quoted)}}.dump();
        }
        // Set last, so that whoever sees `given` finds the text complete.
        answer->given = true;
    });
    return answer;
}

nlohmann::json PagePreview::valueOf(const Answer& answer)
{
    // Parsing without exceptions turns an empty or broken text into a value that is no object, so
    // an answer read too early also ends as kNoAnswer.
    const auto result = nlohmann::json::parse(answer.text, nullptr, false);
    if (!result.is_object())
        throw fp::HostError(kNoAnswer);
    if (result.contains("failure"))
        throw fp::HostError(result["failure"].get<std::string>());
    if (result.contains("error"))
        throw fp::HostError(kScriptFailed + result["error"].get<std::string>());
    // An expression that gives undefined loses its key in JSON.stringify and arrives as "{}",
    // which becomes null here; "1+1" arrives as {"value":2} and becomes 2.
    return result.value("value", nlohmann::json());
}

} // namespace fphost
