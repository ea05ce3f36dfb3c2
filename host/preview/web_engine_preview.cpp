// The Preview view's browser engine: Qt WebEngine, in the module the host loads for it.
#include "host/preview/preview_engine.h"

#include <QApplication>
#include <QAuthenticator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QUrlQuery>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <algorithm>
#include <iostream>
#include <unistd.h>

namespace fphost {
namespace {

constexpr const char* kSandboxOffNotice =
    "fphost: running as root, so the preview's renderer runs without its sandbox.\n";
// How long after the author's click or key a navigation still counts as theirs: the engine
// asks about it a moment after the input, in its own time.
constexpr qint64 kAuthorActionMs = 1000;

// Kept in the host's own world: the page's scripts cannot see it, replace it or run in it.
// Notes the form of the last trusted submit (and where an image button was clicked) so that
// the host can tell what the submit would send; the submitter's entries come last, as the
// engine's FormData cannot take a submitter yet.
constexpr const char* kSubmitWatch = R"JS((() => {
  let last = null, point = null;
  addEventListener('click', e => {
    if (e.isTrusted && e.target instanceof HTMLInputElement && e.target.type === 'image')
      point = [Math.round(e.offsetX), Math.round(e.offsetY)];
  }, true);
  addEventListener('submit', e => {
    if (e.isTrusted) last = {form: e.target, submitter: e.submitter, point};
  }, true);
  window.fphostTakeSubmission = () => {
    if (!last) return null;
    const {form, submitter, point: at} = last;
    last = null;
    const own = name => submitter && submitter.hasAttribute(name);
    const fields = [];
    for (const [name, value] of new FormData(form))
      fields.push([name, typeof value === 'string' ? value : value.name]);
    if (submitter && submitter.type === 'image') {
      const prefix = submitter.name ? submitter.name + '.' : '';
      fields.push([prefix + 'x', String(at ? at[0] : 0)], [prefix + 'y', String(at ? at[1] : 0)]);
    } else if (submitter && submitter.name) {
      fields.push([submitter.name, submitter.value]);
    }
    return JSON.stringify({action: own('formaction') ? submitter.formAction : form.action,
                           method: (own('formmethod') ? submitter.formMethod : form.method).toUpperCase(),
                           fields});
  };
})())JS";
constexpr const char* kTakeSubmission = "window.fphostTakeSubmission()";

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

// "http://127.0.0.1:8080": scheme, host and port, as the host names an origin.
QString originOf(const QUrl& url)
{
    const int defaultPort = url.scheme() == QStringLiteral("https") ? 443 : 80;
    const QString host = url.host().contains(':') ? '[' + url.host() + ']' : url.host();
    return url.scheme() + QStringLiteral("://") + host + ':' + QString::number(url.port(defaultPort));
}

bool isInside(const QString& path, const QString& folder)
{
    return !folder.isEmpty() && (path == folder || path.startsWith(folder + '/'));
}

// The engine's own settings alone would let local content read any file: every file request
// is judged here by its real path (links resolved), and the web's server is only read.
class ReachGuard final : public QWebEngineUrlRequestInterceptor {
public:
    ReachGuard(QObject* parent, QStringList closedFolders)
        : QWebEngineUrlRequestInterceptor(parent), closedFolders_(std::move(closedFolders))
    {
    }

    void setReach(const PreviewEngine::Reach& reach)
    {
        folder_ = realPath(reach.folder);
        origin_ = reach.origin;
        closedReal_.clear();
        for (const auto& closed : closedFolders_)
            if (const QString real = realPath(closed); !real.isEmpty())
                closedReal_ << real;
    }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl& url = info.requestUrl();
        if (url.isLocalFile())
            info.block(!mayRead(url.toLocalFile()));
        else if (!origin_.isEmpty() && originOf(url) == origin_)
            info.block(!readsOnly(info.requestMethod()));
    }

private:
    static QString realPath(const QString& path) { return path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath(); }

    static bool readsOnly(const QByteArray& method) { return method == "GET" || method == "HEAD"; }

    bool mayRead(const QString& path) const
    {
        const QString real = realPath(path);
        if (!isInside(real, folder_))
            return false;
        return std::none_of(closedReal_.begin(), closedReal_.end(),
                            [&real](const QString& closed) { return isInside(real, closed); });
    }

    QStringList closedFolders_;
    QStringList closedReal_;
    QString folder_;
    QString origin_;
};

// A navigation counts as the author's only when it follows their own input in the view. The
// engine's navigation type cannot tell: a script's `location =` and `a.click()` come as a
// clicked link like a real click, and the engine gives no user gesture. So the host watches the
// author's real input on the view itself (a mouse button released, Enter or Space typed) and
// grants one navigation per such action, taken by the first navigation within a short time.
class AuthorInput final : public QObject {
public:
    explicit AuthorInput(QWidget* view) : QObject(view), view_(view) { qApp->installEventFilter(this); }

    // Whether an author's action is there to start a navigation; it is spent by asking.
    bool take()
    {
        const bool granted = granted_.isValid() && granted_.elapsed() <= kAuthorActionMs;
        granted_.invalidate();
        return granted;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (isAuthorAction(*event) && isInView(watched))
            granted_.start();
        return false;
    }

private:
    static bool isAuthorAction(const QEvent& event)
    {
        if (event.type() == QEvent::MouseButtonRelease)
            return true;
        if (event.type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<const QKeyEvent&>(event).key();
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    }

    bool isInView(QObject* watched) const
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && view_ && (widget == view_ || view_->isAncestorOf(widget));
    }

    QPointer<QWidget> view_;
    QElapsedTimer granted_;
};

// Renders only what it is given: every navigation the page itself starts is handed out, with
// whether the author started it.
class PreviewPage final : public QWebEnginePage {
public:
    PreviewPage(QWebEngineView* view, PreviewEngine::Callbacks callbacks)
        : QWebEnginePage(view), callbacks_(std::move(callbacks)), guard_(new ReachGuard(this, callbacks_.closedFolders)),
          author_(new AuthorInput(view))
    {
        // Local content reads local files only as the guard allows, and nothing remote.
        settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        setUrlRequestInterceptor(guard_);
        if (designs())
            startHostScript();
        else
            watchSubmits();
        connect(this, &QWebEnginePage::authenticationRequired, this, &PreviewPage::signIn);
        connect(this, &QWebEnginePage::loadingChanged, this, &PreviewPage::loadingChanged);
        if (callbacks_.titleChanged)
            connect(this, &QWebEnginePage::titleChanged, this, callbacks_.titleChanged);
    }

    void expectOwnLoad(const PreviewEngine::Reach& reach)
    {
        ownLoad_ = true;
        loadPending_ = true;
        reach_ = reach;
        guard_->setReach(reach);
        signedIn_.clear();
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (!isMainFrame)
            return true;
        if (ownLoad_) {
            ownLoad_ = false;
            return true;
        }
        if (designs())
            return false;
        const bool byAuthor = author_->take() && (type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted);
        if (url.hasFragment() && url.adjusted(QUrl::RemoveFragment) == this->url().adjusted(QUrl::RemoveFragment))
            return true;
        if (byAuthor && type == NavigationTypeFormSubmitted)
            readSubmission(url);
        else
            // Handed out after the engine is done with this request.
            QMetaObject::invokeMethod(this, [this, url, byAuthor] { callbacks_.navigationRequested({url, byAuthor, {}}); },
                                      Qt::QueuedConnection);
        return false;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) override
    {
        const QString prefix = QString::fromUtf8(PreviewEngine::kHostMessagePrefix);
        if (designs() && message.startsWith(prefix))
            callbacks_.hostMessage(message.mid(prefix.size()));
    }

private:
    // The engine starts and ends a load for each navigation, refused ones too: the page given
    // has loaded at the first end after it was given (a navigation of its own script, refused,
    // can take the place of its load).
    void loadingChanged(const QWebEngineLoadingInfo& info)
    {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus || !loadPending_)
            return;
        loadPending_ = false;
        callbacks_.loaded();
    }

    bool designs() const { return !callbacks_.hostScript.isEmpty(); }

    // The page's own scripts stay off; the host's script alone runs, in its own world.
    void startHostScript()
    {
        settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        QWebEngineScript host;
        host.setSourceCode(callbacks_.hostScript);
        host.setInjectionPoint(QWebEngineScript::DocumentCreation);
        host.setWorldId(QWebEngineScript::ApplicationWorld);
        host.setRunsOnSubFrames(false);
        scripts().insert(host);
    }

    void watchSubmits()
    {
        QWebEngineScript watch;
        watch.setSourceCode(QString::fromUtf8(kSubmitWatch));
        watch.setInjectionPoint(QWebEngineScript::DocumentCreation);
        watch.setWorldId(QWebEngineScript::ApplicationWorld);
        watch.setRunsOnSubFrames(false);
        scripts().insert(watch);
    }

    // What the submit would send, from the form the watch noted; the address alone when it
    // noted none.
    void readSubmission(const QUrl& url)
    {
        runJavaScript(QString::fromUtf8(kTakeSubmission), QWebEngineScript::ApplicationWorld,
                      [this, url](const QVariant& noted) {
                          callbacks_.navigationRequested({url, true, submissionOf(noted.toString(), url)});
                      });
    }

    static PreviewEngine::Submission submissionOf(const QString& noted, const QUrl& url);

    // Only the web's own server is answered, with the credentials the host already knows, once
    // for each address: a second question for it means they were refused. The user is never asked.
    void signIn(const QUrl& requestUrl, QAuthenticator* authenticator)
    {
        const QString origin = originOf(requestUrl);
        std::optional<PreviewEngine::Credentials> known;
        if (!reach_.origin.isEmpty() && origin == reach_.origin && !signedIn_.contains(requestUrl)) {
            signedIn_.insert(requestUrl);
            known = callbacks_.credentialsFor(origin);
        }
        if (!known) {
            *authenticator = QAuthenticator();
            return;
        }
        authenticator->setUser(known->user);
        authenticator->setPassword(known->password);
    }

    PreviewEngine::Callbacks callbacks_;
    ReachGuard* guard_;
    AuthorInput* author_;
    PreviewEngine::Reach reach_;
    QSet<QUrl> signedIn_;
    bool ownLoad_ = false;
    bool loadPending_ = false;
};

PreviewEngine::Submission PreviewPage::submissionOf(const QString& noted, const QUrl& url)
{
    const QJsonObject form = QJsonDocument::fromJson(noted.toUtf8()).object();
    if (form.isEmpty()) {
        PreviewEngine::Submission fromAddress{QStringLiteral("GET"), url.adjusted(QUrl::RemoveQuery), {}};
        for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
            fromAddress.fields.append({name, value});
        return fromAddress;
    }
    PreviewEngine::Submission submission{form.value("method").toString(), QUrl(form.value("action").toString()), {}};
    for (const auto& field : form.value("fields").toArray())
        submission.fields.append({field.toArray().at(0).toString(), field.toArray().at(1).toString()});
    return submission;
}

class WebEnginePreview final : public PreviewEngine {
public:
    WebEnginePreview(QWidget* parent, Callbacks callbacks)
    {
        turnOffSandboxForRoot();
        view_ = new QWebEngineView(parent);
        view_->setObjectName(QStringLiteral("Preview"));
        page_ = new PreviewPage(view_, std::move(callbacks));
        view_->setPage(page_);
        view_->setContextMenuPolicy(Qt::NoContextMenu);
    }

    QWidget* view() override { return view_; }

    void showHtml(const QString& html, const QUrl& base, const Reach& reach) override
    {
        page_->expectOwnLoad(reach);
        view_->setHtml(html, base);
    }

    void showAddress(const QUrl& address, const Reach& reach) override
    {
        page_->expectOwnLoad(reach);
        view_->load(address);
    }

    void runScript(const QString& script, std::function<void(const QString&)> answered) override
    {
        page_->runJavaScript(script, [answered = std::move(answered)](const QVariant& value) { answered(value.toString()); });
    }

    void runHostScript(const QString& script, std::function<void(const QString&)> answered) override
    {
        page_->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                             [answered = std::move(answered)](const QVariant& value) { answered(value.toString()); });
    }

    // Sent where the author's input goes: the engine's render widget, through the application,
    // so that the engine and the host's watch of the author's input both take it.
    void click(QPoint point) override
    {
        QWidget* target = view_->focusProxy() ? view_->focusProxy() : view_;
        const QPointF local = target->mapFrom(view_, point);
        const QPointF global = target->mapToGlobal(local);
        // Stamped with the time, so that clicks far apart in time never count as a double click.
        const auto now = static_cast<quint64>(clock_.elapsed());
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        press.setTimestamp(now);
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        release.setTimestamp(now);
        QApplication::sendEvent(target, &release);
    }

    void pressKey(int key) override
    {
        QWidget* target = view_->focusProxy() ? view_->focusProxy() : view_;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }

private:
    QWebEngineView* view_;
    PreviewPage* page_;
    QElapsedTimer clock_ = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
};

} // namespace
} // namespace fphost

extern "C" Q_DECL_EXPORT fphost::PreviewEngine* fphost_make_preview_engine(QWidget* parent,
                                                                           fphost::PreviewEngine::Callbacks callbacks)
{
    return new fphost::WebEnginePreview(parent, std::move(callbacks));
}
