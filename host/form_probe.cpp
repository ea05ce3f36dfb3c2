/*
 * Lets a caller see and work the windows of a running Qt application by name, with JSON for
 * descriptions and requests. A caller finds a form first, then passes it on with the name of a
 * control; a name that is not found raises fp::HostError. Actions on a control go through one gate
 * that refuses the wrong kind and disabled or hidden controls. Qt does not emit the signals meant
 * for a user's action when a program changes a value, so they are emitted by hand or a real click
 * is made. A watcher on the application records when forms are shown, hidden and destroyed.
 */
#include "host/form_probe.h"

#include "host/automation_request.h"
#include "platform/automation.h"
#include "platform/errors.h"
#include "platform/ui/keyed_tree.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWidget>

namespace fphost {

namespace {

using nlohmann::json;

constexpr const char* kFormPrefix = "frm";
// Qt gives some of its own inner widgets names with this prefix; describeForm leaves them out.
constexpr const char* kQtInternalPrefix = "qt_";
const QString kPlainTreeSeparator = QStringLiteral("\\");

// Takes a QObject because the event filter passes it objects of every kind; what is not a widget
// gives false.
bool isForm(const QObject* object)
{
    auto* widget = qobject_cast<const QWidget*>(object);
    return widget && widget->isWindow() && widget->objectName().startsWith(kFormPrefix);
}

std::string text(const QString& value)
{
    return value.toStdString();
}

// A role without data becomes JSON null, so a reader can tell it from an empty text.
json optionalText(const QVariant& value)
{
    return value.isValid() && !value.isNull() ? json(text(value.toString())) : json(nullptr);
}

// Asks whether the control would be seen if its window were shown. Controls of a form that is
// itself hidden can therefore still be described and worked.
bool shownWithin(const QWidget& widget)
{
    return widget.isVisibleTo(widget.window());
}

QString nodePath(const QTreeWidget& tree, const QTreeWidgetItem* item)
{
    if (auto* keyed = qobject_cast<const fp::ui::KeyedTree*>(&tree))
        return keyed->fullPath(item);
    // Climbs from the node to its top-level ancestor and puts each text in front: node B below A
    // gives A\B.
    QStringList parts;
    for (; item; item = item->parent())
        parts.prepend(item->text(0));
    return parts.join(kPlainTreeSeparator);
}

json describeNode(const QTreeWidget& tree, const QTreeWidgetItem* item)
{
    json children = json::array();
    for (int i = 0; i < item->childCount(); ++i)
        children.push_back(describeNode(tree, item->child(i)));
    // `fullPath` comes from nodePath, which selectTreeNode also uses to find a node of a plain
    // tree, so the path can be sent back as it is.
    return {{"text", text(item->text(0))},
            {"key", optionalText(item->data(0, fp::ui::KeyRole))},
            {"icon", optionalText(item->data(0, fp::ui::IconKeyRole))},
            {"selectedIcon", optionalText(item->data(0, fp::ui::SelectedIconKeyRole))},
            {"expanded", item->isExpanded()},
            {"selected", item->isSelected()},
            {"fullPath", text(nodePath(tree, item))},
            {"children", children}};
}

int checkValue(const QCheckBox& box)
{
    switch (box.checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    case Qt::Unchecked: break;
    }
    return 0;
}

// The name a screen reader announces, as Qt's accessibility interface gives it.
std::string accessibleName(QWidget& widget)
{
    // Qt owns and caches the interface, so it must not be deleted here.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
    return accessible ? text(accessible->text(QAccessible::Name)) : std::string();
}

// Gives JSON null for a widget of no known kind, which describeForm then drops. The order of the
// casts matters: a derived class has to be tried before its base.
json describeControl(QWidget& widget)
{
    json control = {{"name", text(widget.objectName())},
                    {"enabled", widget.isEnabled()},
                    {"visible", shownWithin(widget)},
                    {"accessibleName", accessibleName(widget)}};
    if (auto* tree = qobject_cast<QTreeWidget*>(&widget)) {
        json nodes = json::array();
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            nodes.push_back(describeNode(*tree, tree->topLevelItem(i)));
        control["kind"] = "tree";
        control["nodes"] = nodes;
    } else if (auto* box = qobject_cast<QCheckBox*>(&widget)) {
        control["kind"] = "checkbox";
        control["caption"] = text(box->text());
        control["value"] = checkValue(*box);
    } else if (auto* option = qobject_cast<QRadioButton*>(&widget)) {
        control["kind"] = "option";
        control["caption"] = text(option->text());
        control["value"] = option->isChecked();
    } else if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        // Check boxes and option buttons are QAbstractButtons too, so they must have been handled
        // above or they would be reported as plain buttons.
        control["kind"] = "button";
        control["caption"] = text(button->text());
    } else if (auto* edit = qobject_cast<QLineEdit*>(&widget)) {
        control["kind"] = "textbox";
        control["text"] = text(edit->text());
        // PasswordEchoOnEdit shows the characters only while they are being typed, so it counts as
        // a password box as well.
        control["password"] = edit->echoMode() == QLineEdit::Password ||
                              edit->echoMode() == QLineEdit::PasswordEchoOnEdit;
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(&widget)) {
        control["kind"] = "textbox";
        control["text"] = text(plain->toPlainText());
        control["password"] = false;
    } else if (auto* rich = qobject_cast<QTextEdit*>(&widget)) {
        control["kind"] = "textbox";
        control["text"] = text(rich->toPlainText());
        control["password"] = false;
    } else if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
        json items = json::array();
        for (int i = 0; i < combo->count(); ++i)
            items.push_back(text(combo->itemText(i)));
        control["kind"] = "combobox";
        control["items"] = items;
        // Is -1 when no entry is chosen.
        control["index"] = combo->currentIndex();
        control["text"] = text(combo->currentText());
    } else if (auto* frame = qobject_cast<QGroupBox*>(&widget)) {
        control["kind"] = "frame";
        control["caption"] = text(frame->title());
    } else if (auto* label = qobject_cast<QLabel*>(&widget)) {
        control["kind"] = "label";
        control["caption"] = text(label->text());
    } else {
        return nullptr;
    }
    return control;
}

QWidget& findControl(QWidget& form, const std::string& name)
{
    const QString wanted = QString::fromStdString(name);
    // findChildren searches all levels below the form, so a control inside a frame is found
    // without naming the frame. Where two share a name, the first one found is used.
    for (auto* child : form.findChildren<QWidget*>())
        if (child->objectName() == wanted)
            return *child;
    throw fp::HostError("The form " + text(form.objectName()) + " has no control " + name + ".");
}

// The control as the given kind, ready for a user's action.
template <typename Kind>
Kind& usable(QWidget& form, const std::string& name, const char* kindName)
{
    QWidget& widget = findControl(form, name);
    auto* control = qobject_cast<Kind*>(&widget);
    if (!control)
        throw fp::HostError("The control " + name + " is not a " + kindName + ".");
    // isEnabled is also false when a parent, such as the surrounding frame, is disabled.
    if (!widget.isEnabled())
        throw fp::HostError("The control " + name + " is disabled.");
    if (!shownWithin(widget))
        throw fp::HostError("The control " + name + " is hidden.");
    return *control;
}

void typeInto(QLineEdit& edit, const QString& value)
{
    // setText changes a read-only box too, so what a user could not do has to be refused here.
    if (edit.isReadOnly())
        throw fp::HostError("The text box " + text(edit.objectName()) + " is read-only.");
    // setText emits textChanged but not textEdited, which Qt keeps for a user's typing; handlers
    // of that signal would otherwise not run.
    edit.setText(value);
    emit edit.textEdited(value);
}

void choose(QComboBox& combo, int index)
{
    // Qt takes -1 as "no entry" and would clear the box, so it is refused like an index past the
    // end.
    if (index < 0 || index >= combo.count())
        throw fp::HostError("The combo box " + text(combo.objectName()) + " has no entry " +
                            std::to_string(index) + ".");
    // This emits currentIndexChanged only when the index changes. The activated signals follow in
    // any case, as they do when a user picks the entry that is already chosen.
    combo.setCurrentIndex(index);
    emit combo.activated(index);
    emit combo.textActivated(combo.itemText(index));
}

int entryIndex(const QComboBox& combo, const json& index)
{
    // Tested apart from the range, so that a text or null gets its own message instead of "has no
    // entry".
    if (!index.is_number())
        throw fp::HostError("\"index\" must be a number.");
    const auto entry = wholeNumber(index, 0, combo.count() - 1);
    if (!entry)
        throw fp::HostError("The combo box " + text(combo.objectName()) + " has no entry " + index.dump() + ".");
    return static_cast<int>(*entry);
}

int indexOfText(QComboBox& combo, const QString& value)
{
    // The whole text must match, and case counts. With equal entries the first is taken; -1 means
    // there is none.
    const int index = combo.findText(value, Qt::MatchExactly);
    if (index < 0)
        throw fp::HostError("The combo box " + text(combo.objectName()) + " has no entry \"" +
                            text(value) + "\".");
    return index;
}

} // namespace

json listForms()
{
    json forms = json::array();
    // Includes forms that are hidden, which the "visible" value tells apart.
    for (auto* widget : QApplication::topLevelWidgets())
        if (isForm(widget))
            forms.push_back({{"form", text(widget->objectName())},
                             {"caption", text(widget->windowTitle())},
                             {"visible", widget->isVisible()}});
    return forms;
}

QWidget& findForm(const std::string& name)
{
    const QString wanted = QString::fromStdString(name);
    for (auto* widget : QApplication::topLevelWidgets())
        if (isForm(widget) && widget->objectName() == wanted)
            return *widget;
    throw fp::HostError("There is no form " + name + ".");
}

json describeForm(QWidget& form)
{
    json controls = json::array();
    // Goes through all levels, so controls inside frames appear in one flat list.
    for (auto* child : form.findChildren<QWidget*>()) {
        const QString name = child->objectName();
        // A control without a name is left out, as the other functions could not address it.
        if (name.isEmpty() || name.startsWith(kQtInternalPrefix))
            continue;
        json control = describeControl(*child);
        if (!control.is_null())
            controls.push_back(std::move(control));
    }
    // This is the child that holds the focus within the form, even while another window is active.
    // It may be null or have no name; both are reported as null.
    QWidget* focus = form.focusWidget();
    return {{"caption", text(form.windowTitle())},
            {"visible", form.isVisible()},
            {"focus", focus && !focus->objectName().isEmpty() ? json(text(focus->objectName())) : json(nullptr)},
            {"controls", controls}};
}

// The first cast only picks the branch; usable then casts again and refuses a disabled or hidden
// control before the request's value is read.
void setControl(QWidget& form, const std::string& name, const json& request)
{
    QWidget& widget = findControl(form, name);
    if (qobject_cast<QLineEdit*>(&widget)) {
        typeInto(usable<QLineEdit>(form, name, "text box"),
                 QString::fromStdString(textArgument(request, "text")));
    } else if (qobject_cast<QPlainTextEdit*>(&widget)) {
        // setPlainText emits textChanged itself, and this class has no separate signal for typing,
        // so nothing is emitted by hand.
        usable<QPlainTextEdit>(form, name, "text box")
            .setPlainText(QString::fromStdString(textArgument(request, "text")));
    } else if (qobject_cast<QTextEdit*>(&widget)) {
        usable<QTextEdit>(form, name, "text box")
            .setPlainText(QString::fromStdString(textArgument(request, "text")));
    } else if (qobject_cast<QComboBox*>(&widget)) {
        auto& combo = usable<QComboBox>(form, name, "combo box");
        const QString value = QString::fromStdString(textArgument(request, "text"));
        // An editable box takes any text, as if typed. Otherwise the text must be that of an
        // entry.
        if (combo.isEditable() && combo.lineEdit())
            typeInto(*combo.lineEdit(), value);
        else
            choose(combo, indexOfText(combo, value));
    } else if (qobject_cast<QCheckBox*>(&widget)) {
        auto& box = usable<QCheckBox>(form, name, "check box");
        const json& value = argument(request, "value");
        // true and false stand for 1 and 0. The value 2, which describeForm reports for a partly
        // checked box, cannot be set.
        const auto wanted = value.is_boolean() ? std::optional(value.get<bool>() ? 1LL : 0LL) : wholeNumber(value, 0, 1);
        if (!wanted)
            throw fp::HostError("A check box takes the value 0 or 1.");
        // click() emits clicked as a user's click does, while setChecked would not. A box that
        // already has the value is left alone, since a click would change it.
        if (checkValue(box) != *wanted)
            box.click();
    } else if (qobject_cast<QRadioButton*>(&widget)) {
        auto& option = usable<QRadioButton>(form, name, "option button");
        // Clicking a chosen button of an exclusive group does not clear it, so there is no user
        // action to carry out for false.
        if (!truthArgument(request, "value"))
            throw fp::HostError("An option button is cleared by choosing another one.");
        if (!option.isChecked())
            option.click();
    } else {
        throw fp::HostError("The control " + name + " takes no text or value.");
    }
}

void clickControl(QWidget& form, const std::string& name)
{
    // Takes any QAbstractButton, so check boxes and option buttons can be clicked as well. The
    // connected handlers run before click() returns and may close the form, so nothing is touched
    // afterwards.
    usable<QAbstractButton>(form, name, "button").click();
}

void chooseEntry(QWidget& form, const std::string& name, const json& request)
{
    auto& combo = usable<QComboBox>(form, name, "combo box");
    // When a request holds both, the index wins and the text is not read.
    if (request.contains("index"))
        choose(combo, entryIndex(combo, argument(request, "index")));
    else
        choose(combo, indexOfText(combo, QString::fromStdString(textArgument(request, "text"))));
}

void selectTreeNode(QWidget& form, const std::string& name, const std::string& path, bool doubleClick)
{
    auto& tree = usable<QTreeWidget>(form, name, "tree");
    const QString wanted = QString::fromStdString(path);
    QTreeWidgetItem* node = nullptr;
    if (auto* keyed = qobject_cast<fp::ui::KeyedTree*>(&tree)) {
        node = keyed->findByFullPath(wanted);
    } else {
        // Visits a node before its children, collapsed ones included, and stops at the first
        // match. Siblings with the same text share a path, so only the first of them can be
        // reached.
        for (QTreeWidgetItemIterator it(&tree); *it && !node; ++it)
            if (nodePath(tree, *it) == wanted)
                node = *it;
    }
    if (!node)
        throw fp::HostError("The tree " + name + " has no node " + path + ".");
    // Making the node current does not emit itemClicked, so it is emitted below for handlers that
    // wait for a click.
    tree.setCurrentItem(node);
    emit tree.itemClicked(node, 0);
    // With a mouse, too, the click is reported before the double click.
    if (doubleClick)
        emit tree.itemDoubleClicked(node, 0);
}

void pressKey(QWidget& form, const std::string& key)
{
    // PortableText reads names such as "Ctrl+S" the same way in every language.
    const QKeySequence sequence = QKeySequence::fromString(QString::fromStdString(key), QKeySequence::PortableText);
    // A sequence can hold several strokes: "Ctrl+K, Ctrl+C" counts 2 and is refused, an empty text
    // counts 0. The count is tested first, so sequence[0] is read only when it exists.
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown)
        throw fp::HostError("\"" + key + "\" is not a key.");
    const QKeyCombination combination = sequence[0];
    // Without a focused child the form itself gets the key.
    QWidget* target = form.focusWidget() ? form.focusWidget() : &form;
    // Carries the key and its modifiers but no text. Line edits insert the text of the event, so
    // this is for keys that trigger something; setControl enters text.
    QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers());
    // The press may have closed the form or moved the focus; the release goes where it now is.
    QWidget* now = form.focusWidget() ? form.focusWidget() : &form;
    QApplication::sendEvent(now, &release);
}

namespace {

json rectangle(const QRect& area)
{
    return {{"x", area.x()}, {"y", area.y()}, {"width", area.width()}, {"height", area.height()}};
}

} // namespace

// Positions are in global screen coordinates. Without a control the area is that of the whole
// window, title bar and borders included.
json describeGeometry(QWidget& form, const std::optional<std::string>& control)
{
    QRect area = form.frameGeometry();
    if (control) {
        QWidget& widget = findControl(form, *control);
        // A child's own position is relative to its parent, so its top left corner is mapped to
        // the screen.
        area = QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
    }
    json reply = rectangle(area);
    // The part of the form's screen that is not taken by task bars or panels, in the same
    // coordinates.
    reply["screen"] = rectangle(form.screen()->availableGeometry());
    return reply;
}

FormWatcher::FormWatcher(QObject* parent) : QObject(parent)
{
    // A filter on the application object sees the events of all its objects, so forms created
    // later need not be registered.
    qApp->installEventFilter(this);
}

// For forms that existed before the filter was installed. They are only watched: no event is
// recorded and `visible_` is not changed.
void FormWatcher::scan()
{
    for (auto* widget : QApplication::topLevelWidgets())
        if (isForm(widget))
            watch(widget);
}

void FormWatcher::watch(QWidget* form)
{
    // Both scan and every show or hide come through here. A second connection would record
    // form-unloaded twice.
    if (watched_.contains(form))
        return;
    watched_.insert(form);
    // Copied now because `destroyed` is emitted when the QWidget part of the object is already
    // gone. The handler uses the pointer only as a key.
    const std::string name = text(form->objectName());
    connect(form, &QObject::destroyed, this, [this, name](QObject* gone) {
        // The entry must go, since a new form may be created at the same address and would then
        // not be watched.
        watched_.remove(gone);
        // A form destroyed while it counts as visible gets its form-hidden first. remove() tells
        // whether the entry was still there, so a form already reported as hidden is not reported
        // again.
        if (visible_.remove(gone))
            fp::automation::recordEvent({{"type", "form-hidden"}, {"form", name}});
        fp::automation::recordEvent({{"type", "form-unloaded"}, {"form", name}});
    });
}

bool FormWatcher::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    // The type is compared first because this runs for every event; the name test is done only for
    // the two that matter.
    if ((type == QEvent::Show || type == QEvent::Hide) && isForm(watched)) {
        auto* form = static_cast<QWidget*>(watched);
        watch(form);
        const std::string name = text(form->objectName());
        // Only a change against `visible_` is recorded, so a second Show without a Hide between
        // them adds no event.
        if (type == QEvent::Show && !visible_.contains(form)) {
            visible_.insert(form);
            fp::automation::recordEvent({{"type", "form-shown"}, {"form", name}});
        } else if (type == QEvent::Hide && visible_.remove(form)) {
            fp::automation::recordEvent({{"type", "form-hidden"}, {"form", name}});
        }
    }
    // The base class returns false, which lets the event go on to its object; true would swallow
    // it.
    return QObject::eventFilter(watched, event);
}

} // namespace fphost
