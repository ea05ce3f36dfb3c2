#include "host/page/editor_accessibility.h"

#include <Qsci/qsciscintilla.h>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace fphost {

namespace {

// An edit's event passes the editor's mask by its kind or by any of its flags (who made it, a
// step of an undo): the kinds and the flags both leave the mask, and so do colouring changes.
constexpr unsigned long kEditEvents = QsciScintilla::SC_MOD_INSERTTEXT | QsciScintilla::SC_MOD_DELETETEXT
    | QsciScintilla::SC_PERFORMED_USER | QsciScintilla::SC_PERFORMED_UNDO | QsciScintilla::SC_PERFORMED_REDO
    | QsciScintilla::SC_MULTISTEPUNDOREDO | QsciScintilla::SC_LASTSTEPINUNDOREDO
    | QsciScintilla::SC_MULTILINEUNDOREDO | QsciScintilla::SC_STARTACTION | QsciScintilla::SC_MOD_CHANGESTYLE;

class QuietEditors final : public QAccessible::ActivationObserver {
public:
    static QuietEditors& instance()
    {
        static QuietEditors editors;
        return editors;
    }

    void add(QsciScintilla& editor)
    {
        std::erase_if(editors_, [](const QPointer<QsciScintilla>& e) { return e.isNull(); });
        editors_.emplace_back(&editor);
        if (listening_)
            return;
        setEditEvents(editor, false);
        forgetInterface(editor);
    }

    void accessibilityActiveChanged(bool active) override
    {
        listening_ = active;
        for (const auto& editor : editors_) {
            if (!editor)
                continue;
            setEditEvents(*editor, active);
            // The plain interface taken while no tool listened gives way to the editor's own.
            if (active && std::find(plain_.begin(), plain_.end(), editor) != plain_.end())
                forgetInterface(*editor);
        }
        if (active)
            plain_.clear();
    }

    QAccessibleInterface* interfaceFor(QObject* object)
    {
        auto* editor = qobject_cast<QsciScintilla*>(object);
        if (!editor || listening_)
            return nullptr;
        plain_.emplace_back(editor);
        return new QAccessibleWidget(editor, QAccessible::EditableText);
    }

private:
    QuietEditors() : listening_(QAccessible::isActive())
    {
        QAccessible::installActivationObserver(this);
        QAccessible::installFactory([](const QString&, QObject* object) { return instance().interfaceFor(object); });
    }

    // The interface taken of the editor before is dropped: the next one asked for is made anew.
    static void forgetInterface(QsciScintilla& editor)
    {
        if (QAccessibleInterface* taken = QAccessible::queryAccessibleInterface(&editor))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(taken));
    }

    static void setEditEvents(QsciScintilla& editor, bool on)
    {
        const auto mask = static_cast<unsigned long>(editor.SendScintilla(QsciScintilla::SCI_GETMODEVENTMASK));
        editor.SendScintilla(QsciScintilla::SCI_SETMODEVENTMASK, on ? mask | kEditEvents : mask & ~kEditEvents);
    }

    bool listening_;
    std::vector<QPointer<QsciScintilla>> editors_;
    std::vector<QPointer<QsciScintilla>> plain_;
};

} // namespace

void quietenEditorForAssistiveTools(QsciScintilla& editor)
{
    QuietEditors::instance().add(editor);
}

} // namespace fphost
