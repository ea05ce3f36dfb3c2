#include "host/window/page_tabs.h"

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
    tabBar()->installEventFilter(this);
    connect(this, &QTabWidget::tabCloseRequested, this, [this](int index) {
        if (auto* editor = editorAt(index))
            emit closeRequested(editor);
    });
    connect(this, &QTabWidget::currentChanged, this, &PageTabs::showTabs);
    addEditor();
}

PageEditor& PageTabs::addEditor()
{
    auto* editor = new PageEditor(this);
    editor->editor()->setAccessibleName(kEditorName);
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

PageEditor& PageTabs::current() const
{
    return *editorAt(currentIndex());
}

std::vector<PageEditor*> PageTabs::openPages() const
{
    std::vector<PageEditor*> editors;
    for (int index = 0; index < count(); ++index)
        if (auto* editor = editorAt(index); editor->page().isOpen())
            editors.push_back(editor);
    return editors;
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
    if (count() > 1)
        setCurrentIndex((currentIndex() + step + count()) % count());
}

void PageTabs::setWordWrap(bool wrap)
{
    wordWrap_ = wrap;
    for (int index = 0; index < count(); ++index)
        editorAt(index)->editor()->setWrapMode(wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
}

void PageTabs::showTabs()
{
    for (int index = 0; index < count(); ++index) {
        const auto& page = editorAt(index)->page();
        const std::string label = (page.isModified() ? kChangedMark : "") + page.relativePath();
        setTabText(index, QString::fromStdString(label));
        setTabToolTip(index, QString::fromStdString(page.relativePath()));
    }
    tabBar()->setVisible(current().page().isOpen());
    emit pagesChanged();
}

bool PageTabs::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tabBar() && event->type() == QEvent::MouseButtonRelease) {
        const auto* click = static_cast<QMouseEvent*>(event);
        if (click->button() == Qt::MiddleButton) {
            if (auto* editor = editorAt(tabBar()->tabAt(click->position().toPoint())))
                emit closeRequested(editor);
            return true;
        }
    }
    return QTabWidget::eventFilter(watched, event);
}

} // namespace fphost
