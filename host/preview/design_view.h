#pragma once
// The Design view: the page's text as it stands, rendered by the Preview's browser engine with
// the page's address as base and none of the page's scripts, tied to the text by a source map.
// A click or drag in it is a caret or selection in the text; typing, Backspace, Delete, Enter,
// cut and paste are edits of the text's bytes at the mapped place, made through the page's own
// editing (one undo history), and nothing else of the text changes.
#include "host/page/source_map.h"
#include "host/preview/page_preview.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QHBoxLayout;
class QTimer;

namespace fphost {

// The page's text as the design view reads and edits it; offsets are bytes of the UTF-8 text.
struct DesignSource {
    std::function<std::string()> text;
    std::function<std::pair<std::size_t, std::size_t>()> selection;
    // Selects [start, end); `anchor` first when the selection runs backwards.
    std::function<void(std::size_t anchor, std::size_t caret)> select;
    // Replaces [start, end) with `text` as one undoable edit, the caret after it.
    std::function<void(std::size_t start, std::size_t end, const std::string& text)> replace;
    std::function<void(bool redo)> undo;
};

class DesignView : public QWidget {
    Q_OBJECT
public:
    // Loads the browser engine; when it cannot be loaded, the view shows why.
    DesignView(DesignSource source, QWidget* parent = nullptr);
    ~DesignView() override;

    // Renders the source's text as the page at `pageAddress`, `relativePath` below its web's root.
    void showPage(const std::string& pageAddress, const std::string& relativePath);
    void clearPage();
    // The text changed by something else than this view: rendered again shortly.
    void sourceChanged();
    // The source's selection moved: shown in the rendered page.
    void sourceSelectionChanged();

    // Still loading, rendering or taking the author's input: the automation waits.
    bool busy() const;

    // What the author does, as the automation asks for it. A click at the `offset`-th character
    // of the `occurrence`-th rendered occurrence (from 1) of `text`, or on the element `selector`
    // finds; answered once the click has been taken.
    std::shared_ptr<const PagePreview::Answer> startClickAtText(const std::string& text, std::size_t occurrence,
                                                                std::size_t offset);
    std::shared_ptr<const PagePreview::Answer> startClickOn(const std::string& selector);
    // Whether the block being edited is held on its own layout where that renders the same
    // (as it is unless told otherwise); answered with whether the caret's block now is.
    std::shared_ptr<const PagePreview::Answer> startHolding(bool on);
    void type(const std::string& text);
    // "Backspace", "Delete", "Enter", or a key that moves the caret: "ArrowLeft", "ArrowRight",
    // "ArrowUp", "ArrowDown", "Home", "End", "PageUp", "PageDown"; false for any other key.
    bool pressKey(const std::string& key);
    // The tag bar: the elements around the caret, outermost first; a click on one selects it.
    std::vector<std::string> tags() const;
    void clickTag(std::size_t index);

    QWidget* engineView() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct DomPoint {
        std::vector<SourceMap::Step> path;
        std::size_t offset;
    };
    void render();
    void renderSoon();
    void loaded();
    void shown();
    void takeMessage(const QString& message);
    void takeSelection(const nlohmann::json& anchor, const nlohmann::json& focus);
    void takeElement(const nlohmann::json& path);
    std::size_t byteOfPoint(const nlohmann::json& point) const;
    DomPoint pointOfByte(std::size_t byte) const;
    nlohmann::json domPointJson(std::size_t byte) const;
    void showSelection();
    void updateTagBar();
    bool takeKey(const QKeyEvent& key);
    void pressCaretKey(int key);

    void typeText(const std::string& typed);
    void erase(bool forward);
    void insertBreak();
    void copySelection(bool cut);
    // Replaces [start, end) of the text with `written`, which shows as `shown` (or is `markup`);
    // followed in the map and the rendered text when it is text within one rendered text, the
    // page rendered again otherwise.
    void edit(std::size_t start, std::size_t end, const std::string& written, const std::string& shown,
              bool markup = false);
    std::size_t renderedTextAt(std::size_t byte) const;
    std::size_t neighbourText(std::size_t text, bool forward) const;
    bool isRendered(std::size_t text) const;
    void runScript(const QString& script, std::function<void(const QString&)> answered = {});
    void clickAt(QPoint point);

    DesignSource source_;
    std::unique_ptr<PreviewEngine> engine_;
    std::unique_ptr<SourceMap> map_;
    QWidget* tagBar_;
    QHBoxLayout* tagLayout_;
    QTimer* renderTimer_;
    std::string pageAddress_;
    std::string relativePath_;
    // The text of a large page, written into the empty page once that has loaded.
    std::string largeText_;
    bool shown_ = false;
    bool ownEdit_ = false;
    LoadWait load_;
    int scriptsRunning_ = 0;
    std::shared_ptr<PagePreview::Answer> clickAnswer_;
    // A caret key sent to the engine, until its script reports where the caret went.
    bool caretKeyPending_ = false;
    double scrollX_ = 0, scrollY_ = 0;
    QElapsedTimer lastClick_;
    // What the rendered page shows: the source's selection, the tag bar's elements.
    std::pair<std::size_t, std::size_t> shownSelection_;
    std::vector<std::string> tagsShown_;
};

} // namespace fphost
