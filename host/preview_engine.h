#pragma once
// The browser engine behind the Preview view. It lives in a module of its own, loaded when a
// page is first previewed, so that the host starts without the engine's many libraries. The
// interface is all inline: the module needs nothing of the host program.
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace fphost {

class PreviewEngine {
public:
    // What the engine tells the preview: a navigation that the page itself started (never
    // followed), and that the page given last has loaded.
    struct Callbacks {
        std::function<void(const QUrl&)> navigationRequested;
        std::function<void()> loaded;
    };

    virtual ~PreviewEngine() = default;
    // The engine's view, a child of the parent the engine was made with.
    virtual QWidget* view() = 0;
    // Renders `html` as the page at `base`.
    virtual void showHtml(const QString& html, const QUrl& base) = 0;
    // Renders the page at `address` as the engine reads it from there.
    virtual void showAddress(const QUrl& address) = 0;
    // Runs a script in the page; `answered` gets its value as text.
    virtual void runScript(const QString& script, std::function<void(const QString&)> answered) = 0;
};

// The module's one entry point, found by this name.
using MakePreviewEngine = PreviewEngine* (*)(QWidget* parent, PreviewEngine::Callbacks callbacks);
inline constexpr const char* kMakePreviewEngine = "fphost_make_preview_engine";
// Where the module is, from the folder of the host program.
inline constexpr const char* kPreviewEngineModule = "/../lib/fphost/preview_engine.so";

} // namespace fphost
