#include "host/window/page_tabs.h"

#include "host/window/empty_page_view.h"

#include <Qsci/qsciscintilla.h>
#include <QMouseEvent>
#include <QTabBar>

namespace fphost {

namespace {

constexpr const char* kEditorName = "Page editor";
constexpr const char* kChangedMark = "*";

} // namespace

PageTabs::PageTabs(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("PageTabs"));
    setDocumentMode(true);
    setTabsClosable(true);
    setMovable(true);
    // Mouse events go to the tab bar, a child widget, so middle clicks reach this class only
    // through eventFilter.
    tabBar()->installEventFilter(this);
    connect(this, &QTabWidget::tabCloseRequested, this, [this](int index) {
        if (auto* editor = editorAt(index))
            emit closeRequested(editor);
    });
    connect(this, &QTabWidget::currentChanged, this, &PageTabs::showTabs);
    auto* standIn = new EmptyPageView(this);
    standIn->setAccessibleName(kEditorName);
    addTab(standIn, QString());
}

PageEditor& PageTabs::addEditor()
{
    auto* editor = new PageEditor(this);
    editor->editor()->setAccessibleName(kEditorName);
    // setWordWrap reaches only the editors that exist when it is called, so a new one takes the
    // kept setting here.
    editor->editor()->setWrapMode(wordWrap_ ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    connect(editor->editor(), &QsciScintilla::cursorPositionChanged, this, &PageTabs::caretMoved);
    connect(editor, &PageEditor::pageStateChanged, this, &PageTabs::showTabs);
    connect(editor, &PageEditor::pasted, this, &PageTabs::pasted);
    connect(editor, &PageEditor::pageRequested, this, &PageTabs::pageRequested);
    connect(editor, &PageEditor::addressRequested, this, &PageTabs::addressRequested);
    connect(editor, &PageEditor::navigationRefused, this, &PageTabs::navigationRefused);
    connect(editor, &PageEditor::submissionShown, this, &PageTabs::submissionShown);
    connect(editor, &PageEditor::spellingFailed, this, &PageTabs::spellingFailed);
    addTab(editor, QString());
    return *editor;
}

PageEditor* PageTabs::editorAt(int index) const
{
    return qobject_cast<PageEditor*>(widget(index));
}

PageEditor& PageTabs::current()
{
    if (auto* editor = currentIfMade())
        return *editor;
    QWidget* standIn = widget(0);
    auto& editor = addEditor();
    removeTab(indexOf(standIn));
    standIn->deleteLater();
    return editor;
}

PageEditor* PageTabs::currentIfMade() const
{
    return editorAt(currentIndex());
}

std::vector<PageEditor*> PageTabs::editors() const
{
    std::vector<PageEditor*> all;
    for (int index = 0; index < count(); ++index)
        if (auto* editor = editorAt(index))
            all.push_back(editor);
    return all;
}

std::vector<PageEditor*> PageTabs::openPages() const
{
    std::vector<PageEditor*> open;
    for (auto* editor : editors())
        if (editor->page().isOpen())
            open.push_back(editor);
    return open;
}

PageEditor* PageTabs::editorOf(const std::string& relativePath) const
{
    for (auto* editor : openPages())
        if (editor->page().relativePath() == relativePath)
            return editor;
    return nullptr;
}

PageEditor& PageTabs::editorForPage()
{
    if (!current().page().isOpen())
        return current();
    auto& editor = addEditor();
    select(editor);
    return editor;
}

void PageTabs::select(PageEditor& editor)
{
    setCurrentWidget(&editor);
}

void PageTabs::removeClosed(PageEditor& editor)
{
    if (count() > 1) {
        removeTab(indexOf(&editor));
        editor.deleteLater();
    }
    showTabs();
}

void PageTabs::selectNext(int step)
{
    // Adding count() keeps a step of -1 from the first tab from going negative: with three tabs,
    // (0 - 1 + 3) % 3 is 2, the last one.
    if (count() > 1)
        setCurrentIndex((currentIndex() + step + count()) % count());
}

void PageTabs::setWordWrap(bool wrap)
{
    wordWrap_ = wrap;
    for (auto* editor : editors())
        editor->editor()->setWrapMode(wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
}

void PageTabs::showTabs()
{
    for (int index = 0; index < count(); ++index) {
        const auto* editor = editorAt(index);
        if (!editor)
            continue;
        const auto& page = editor->page();
        const std::string label = (page.isModified() ? kChangedMark : "") + page.relativePath();
        setTabText(index, QString::fromStdString(label));
        setTabToolTip(index, QString::fromStdString(page.relativePath()));
    }
    const auto* shown = currentIfMade();
    tabBar()->setVisible(shown && shown->page().isOpen());
    emit pagesChanged();
}

bool PageTabs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tabBar() && event->type() == QEvent::MouseButtonRelease) {
        const auto* click = static_cast<QMouseEvent*>(event);
        if (click->button() == Qt::MiddleButton) {
            // Off the tabs tabAt gives -1, so editorAt gives null and nothing is emitted, though
            // the release is still consumed.
            if (auto* editor = editorAt(tabBar()->tabAt(click->position().toPoint())))
                emit closeRequested(editor);
            return true;
        }
    }
    return QTabWidget::eventFilter(watched, event);
}

} // namespace fphost
