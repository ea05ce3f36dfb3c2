#pragma once
// The browser engine behind the Preview view. It lives in a module of its own, loaded when a
// page is first previewed, so that the host starts without the engine's many libraries. The
// interface is all inline: the module needs nothing of the host program.
#include <QList>
#include <QPair>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace fphost {

class PreviewEngine {
public:
    // What an author's form submit would send: nothing is sent.
    struct Submission {
        QString method; // "GET" or "POST"
        QUrl action;
        QList<QPair<QString, QString>> fields;
    };

    // A navigation the page started; never followed by the engine.
    struct Navigation {
        QUrl url;
        // Started by the author's click or key in the view, not by a script, a timer or a refresh.
        bool byAuthor = false;
        // Set for the author's form submit.
        std::optional<Submission> submission;
    };

    struct Credentials {
        QString user;
        QString password;
    };

    // What a page may reach. Any file outside `folder` (every file, when it is empty) or inside
    // one of the closed folders is refused; requests to `origin` ("http://127.0.0.1:8080", empty
    // for a web on disk) may only read.
    struct Reach {
        QString folder;
        QString origin;
    };

    struct Callbacks {
        std::function<void(const Navigation&)> navigationRequested;
        // That the page given last has loaded.
        std::function<void()> loaded;
        // The credentials known for the web's origin, to answer its sign-in without asking.
        std::function<std::optional<Credentials>(const QString& origin)> credentialsFor;
        // Folders no page may read, whatever its reach.
        QStringList closedFolders;
        // The shown document's title, as it changes; may be empty.
        std::function<void(const QString& title)> titleChanged;
        // Set for the design view: the page's own scripts never run and the page goes nowhere;
        // this script runs in the host's own world from each document's creation, and what it
        // logs to the console with `kHostMessagePrefix` comes to `hostMessage` without it.
        QString hostScript;
        std::function<void(const QString& message)> hostMessage;
    };
    static constexpr const char* kHostMessagePrefix = "fphost:";

    virtual ~PreviewEngine() = default;
    // The engine's view, a child of the parent the engine was made with.
    virtual QWidget* view() = 0;
    // Renders `html` as the page at `base`.
    virtual void showHtml(const QString& html, const QUrl& base, const Reach& reach) = 0;
    // Renders the page at `address` as the engine reads it from there.
    virtual void showAddress(const QUrl& address, const Reach& reach) = 0;
    // Runs a script in the page; `answered` gets its value as text.
    virtual void runScript(const QString& script, std::function<void(const QString&)> answered) = 0;
    // Runs a script in a world of the host's own, which the page's scripts neither see nor reach.
    virtual void runHostScript(const QString& script, std::function<void(const QString&)> answered) = 0;
    // Presses and releases the left mouse button at `point` of the view, as the author would.
    virtual void click(QPoint point) = 0;
    // Presses and releases `key` (a Qt::Key) in the view, as the author's keyboard would.
    virtual void pressKey(int key) = 0;
};

// The module's one entry point, found by this name.
using MakePreviewEngine = PreviewEngine* (*)(QWidget* parent, PreviewEngine::Callbacks callbacks);
inline constexpr const char* kMakePreviewEngine = "fphost_make_preview_engine";
// Where the module is, from the platform library's folder (as the host's other modules are).
inline constexpr const char* kPreviewEngineModule = "/fphost/preview_engine.so";

} // namespace fphost
