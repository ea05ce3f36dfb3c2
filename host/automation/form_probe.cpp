/*
 * Lets requests describe and operate forms, which are top-level widgets whose object name starts
 * with a fixed prefix. A control is found by object name, and the table kControlKinds decides how
 * it is described and set. Actions first pass through usable(), which raises fp::HostError for a
 * control of the wrong kind, disabled or hidden, and then work through the widget, emitting by
 * hand the signals Qt sends only for real user input. FormWatcher independently records when forms
 * are shown, hidden and destroyed.
 */
#include "host/automation/form_probe.h"

#include "host/automation/automation_request.h"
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

// Compared with case, so a window named "FrmMain" is not a form to this code.
constexpr const char* kFormPrefix = "frm";
// Qt gives names with this prefix to the inner parts of its own widgets. They are left out of
// descriptions, though findControl() does not filter them.
constexpr const char* kQtInternalPrefix = "qt_";
const QString kPlainTreeSeparator = QStringLiteral("\\");

bool isForm(const QObject* object)
{
    // The cast gives null for a null object or one that is no widget, so any object an event
    // filter sees can be passed in.
    auto* widget = qobject_cast<const QWidget*>(object);
    return widget && widget->isWindow() && widget->objectName().startsWith(kFormPrefix);
}

std::string text(const QString& value)
{
    return value.toStdString();
}

json optionalText(const QVariant& value)
{
    // A role never set on a node becomes null, which a client can tell from a text that is empty.
    return value.isValid() && !value.isNull() ? json(text(value.toString())) : json(nullptr);
}

bool shownWithin(const QWidget& widget)
{
    // Asks whether the control would show if its window did. Controls of a form that is not shown
    // yet thus count as visible, while one inside a hidden frame does not.
    return widget.isVisibleTo(widget.window());
}

QString nodePath(const QTreeWidget& tree, const QTreeWidgetItem* item)
{
    // A KeyedTree builds its own paths; any other tree gets them from the loop below.
    if (auto* keyed = qobject_cast<const fp::ui::KeyedTree*>(&tree))
        return keyed->fullPath(item);
    QStringList parts;
    // Climbs from the node to the root, putting each text in front: "b.htm" under "images" gives
    // images\b.htm. A null item gives an empty path.
    for (; item; item = item->parent())
        parts.prepend(item->text(0));
    return parts.join(kPlainTreeSeparator);
}

json describeNode(const QTreeWidget& tree, const QTreeWidgetItem* item)
{
    json children = json::array();
    // Goes down the whole subtree, so children of collapsed nodes are described too.
    for (int i = 0; i < item->childCount(); ++i)
        children.push_back(describeNode(tree, item->child(i)));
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
    // 0, 1 and 2 stand for cleared, checked and partly checked. 2 is only ever reported:
    // setCheckBox() accepts just 0 and 1.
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
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
    return accessible ? text(accessible->text(QAccessible::Name)) : std::string();
}

QWidget& findControl(QWidget& form, const std::string& name)
{
    const QString wanted = QString::fromStdString(name);
    // Searches children at every depth, and the first with exactly this name is taken. The form
    // itself is not among them.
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
    // Tested after the kind and before visibility, so the message names the first obstacle.
    // isEnabled() is also false when an enclosing frame is disabled, which blocks a user just the
    // same.
    if (!widget.isEnabled())
        throw fp::HostError("The control " + name + " is disabled.");
    if (!shownWithin(widget))
        throw fp::HostError("The control " + name + " is hidden.");
    return *control;
}

void typeInto(QLineEdit& edit, const QString& value)
{
    if (edit.isReadOnly())
        throw fp::HostError("The text box " + text(edit.objectName()) + " is read-only.");
    // setText() emits textChanged but not textEdited, which Qt keeps for typing. It is emitted by
    // hand so that code listening for edits reacts as it would to a user.
    edit.setText(value);
    emit edit.textEdited(value);
}

void choose(QComboBox& combo, int index)
{
    if (index < 0 || index >= combo.count())
        throw fp::HostError("The combo box " + text(combo.objectName()) + " has no entry " +
                            std::to_string(index) + ".");
    // setCurrentIndex() signals only a change of index and never emits activated. The two signals
    // that follow supply what a user's pick would send, even when the entry was already the
    // current one.
    combo.setCurrentIndex(index);
    emit combo.activated(index);
    emit combo.textActivated(combo.itemText(index));
}

int entryIndex(const QComboBox& combo, const json& index)
{
    if (!index.is_number())
        throw fp::HostError("\"index\" must be a number.");
    // 2.0 is taken as entry 2, while 2.5 and an index past the end are refused. For an empty combo
    // box the range is 0 to -1, so no number fits.
    const auto entry = wholeNumber(index, 0, combo.count() - 1);
    if (!entry)
        throw fp::HostError("The combo box " + text(combo.objectName()) + " has no entry " + index.dump() + ".");
    return static_cast<int>(*entry);
}

int indexOfText(QComboBox& combo, const QString& value)
{
    // MatchExactly respects case and wants the whole entry; of equal entries the first is found.
    const int index = combo.findText(value, Qt::MatchExactly);
    if (index < 0)
        throw fp::HostError("The combo box " + text(combo.objectName()) + " has no entry \"" +
                            text(value) + "\".");
    return index;
}

// Each control kind's side of describing it and of setting its text or value.

void describeTree(QWidget& widget, json& control)
{
    auto& tree = static_cast<QTreeWidget&>(widget);
    json nodes = json::array();
    // Each top-level node brings its own subtree along, so this loop alone covers the tree.
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        nodes.push_back(describeNode(tree, tree.topLevelItem(i)));
    control["kind"] = "tree";
    control["nodes"] = nodes;
}

void describeCheckBox(QWidget& widget, json& control)
{
    auto& box = static_cast<QCheckBox&>(widget);
    control["kind"] = "checkbox";
    control["caption"] = text(box.text());
    control["value"] = checkValue(box);
}

void setCheckBox(QWidget& form, const std::string& name, const json& request)
{
    auto& box = usable<QCheckBox>(form, name, "check box");
    const json& value = argument(request, "value");
    // true and false become 1 and 0; other values go through wholeNumber(), so 1.0 is accepted and
    // 2 or a text is not.
    const auto wanted = value.is_boolean() ? std::optional(value.get<bool>() ? 1LL : 0LL) : wholeNumber(value, 0, 1);
    if (!wanted)
        throw fp::HostError("A check box takes the value 0 or 1.");
    // A box already in the wanted state is not clicked, since a click would change it. Going
    // through click() rather than setting the state makes the clicked signal fire.
    if (checkValue(box) != *wanted)
        box.click();
}

void describeOption(QWidget& widget, json& control)
{
    auto& option = static_cast<QRadioButton&>(widget);
    control["kind"] = "option";
    control["caption"] = text(option.text());
    control["value"] = option.isChecked();
}

void setOption(QWidget& form, const std::string& name, const json& request)
{
    auto& option = usable<QRadioButton>(form, name, "option button");
    // false is refused even when the option is already clear: within a group a button is cleared
    // by another being chosen, so there is no action of its own for it.
    if (!truthArgument(request, "value"))
        throw fp::HostError("An option button is cleared by choosing another one.");
    if (!option.isChecked())
        option.click();
}

void describeButton(QWidget& widget, json& control)
{
    control["kind"] = "button";
    control["caption"] = text(static_cast<QAbstractButton&>(widget).text());
}

void describeLineEdit(QWidget& widget, json& control)
{
    auto& edit = static_cast<QLineEdit&>(widget);
    control["kind"] = "textbox";
    control["text"] = text(edit.text());
    // Both modes that mask the text count as a password box; every other mode, NoEcho included, is
    // reported as false.
    control["password"] = edit.echoMode() == QLineEdit::Password || edit.echoMode() == QLineEdit::PasswordEchoOnEdit;
}

void setLineEdit(QWidget& form, const std::string& name, const json& request)
{
    // usable() and typeInto() share the checks: the first refuses a disabled or hidden box, the
    // second a read-only one.
    typeInto(usable<QLineEdit>(form, name, "text box"), QString::fromStdString(textArgument(request, "text")));
}

// QPlainTextEdit and QTextEdit: a text box of many lines, never a password.
template <typename Edit>
void describeTextArea(QWidget& widget, json& control)
{
    control["kind"] = "textbox";
    control["text"] = text(static_cast<Edit&>(widget).toPlainText());
    control["password"] = false;
}

template <typename Edit>
void setTextArea(QWidget& form, const std::string& name, const json& request)
{
    // setPlainText() emits textChanged by itself, and these classes have no textEdited signal, so
    // nothing is emitted by hand.
    usable<Edit>(form, name, "text box").setPlainText(QString::fromStdString(textArgument(request, "text")));
}

void describeComboBox(QWidget& widget, json& control)
{
    auto& combo = static_cast<QComboBox&>(widget);
    json items = json::array();
    // All entries are listed in order, so a position in "items" is the index chooseEntry() takes.
    for (int i = 0; i < combo.count(); ++i)
        items.push_back(text(combo.itemText(i)));
    control["kind"] = "combobox";
    control["items"] = items;
    control["index"] = combo.currentIndex();
    control["text"] = text(combo.currentText());
}

void setComboBox(QWidget& form, const std::string& name, const json& request)
{
    auto& combo = usable<QComboBox>(form, name, "combo box");
    const QString value = QString::fromStdString(textArgument(request, "text"));
    // An editable combo box takes any text, as if typed into its line edit. One that is not
    // editable takes only a text that matches an entry.
    if (combo.isEditable() && combo.lineEdit())
        typeInto(*combo.lineEdit(), value);
    else
        choose(combo, indexOfText(combo, value));
}

void describeFrame(QWidget& widget, json& control)
{
    control["kind"] = "frame";
    control["caption"] = text(static_cast<QGroupBox&>(widget).title());
}

void describeLabel(QWidget& widget, json& control)
{
    control["kind"] = "label";
    control["caption"] = text(static_cast<QLabel&>(widget).text());
}

template <typename Kind>
bool isA(const QWidget& widget)
{
    // qobject_cast also accepts subclasses, so a widget derived from QLineEdit is still a text
    // box.
    return qobject_cast<const Kind*>(&widget) != nullptr;
}

// One row of behaviour for a kind of control. The describe functions use static_cast without a
// test, which holds only because matches was true for the same widget first.
struct ControlKind {
    bool (*matches)(const QWidget&);
    void (*describe)(QWidget& widget, json& control);
    // nullptr for a kind that takes no text or value.
    void (*set)(QWidget& form, const std::string& name, const json& request);
};

// The first kind a control matches is its kind: the check and option buttons come before the
// buttons they are.
const ControlKind kControlKinds[] = {
    {isA<QTreeWidget>, describeTree, nullptr},
    {isA<QCheckBox>, describeCheckBox, setCheckBox},
    {isA<QRadioButton>, describeOption, setOption},
    {isA<QAbstractButton>, describeButton, nullptr},
    {isA<QLineEdit>, describeLineEdit, setLineEdit},
    {isA<QPlainTextEdit>, describeTextArea<QPlainTextEdit>, setTextArea<QPlainTextEdit>},
    {isA<QTextEdit>, describeTextArea<QTextEdit>, setTextArea<QTextEdit>},
    {isA<QComboBox>, describeComboBox, setComboBox},
    {isA<QGroupBox>, describeFrame, nullptr},
    {isA<QLabel>, describeLabel, nullptr},
};

const ControlKind* kindOf(const QWidget& widget)
{
    // The order of the table decides: a check box also matches QAbstractButton and would be
    // described as a plain button if that row came earlier.
    for (const auto& kind : kControlKinds)
        if (kind.matches(widget))
            return &kind;
    return nullptr;
}

// The control's state; null for a widget of no kind the automation knows.
json describeControl(QWidget& widget)
{
    // These four entries are common to all kinds; the kind's own function adds the rest to the
    // same object.
    json control = {{"name", text(widget.objectName())},
                    {"enabled", widget.isEnabled()},
                    {"visible", shownWithin(widget)},
                    {"accessibleName", accessibleName(widget)}};
    const ControlKind* kind = kindOf(widget);
    if (!kind)
        return nullptr;
    kind->describe(widget, control);
    return control;
}

} // namespace

json listForms()
{
    json forms = json::array();
    // Hidden forms are listed too, with "visible" false, so a client can tell a loaded form from
    // one that does not exist.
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
    // The form test is repeated here, so another top-level widget that bears the name is not
    // returned.
    for (auto* widget : QApplication::topLevelWidgets())
        if (isForm(widget) && widget->objectName() == wanted)
            return *widget;
    throw fp::HostError("There is no form " + name + ".");
}

json describeForm(QWidget& form)
{
    json controls = json::array();
    for (auto* child : form.findChildren<QWidget*>()) {
        const QString name = child->objectName();
        // Nameless widgets are skipped because no request could address them. What remains is
        // still dropped below when describeControl() returns null for an unknown kind.
        if (name.isEmpty() || name.startsWith(kQtInternalPrefix))
            continue;
        json control = describeControl(*child);
        if (!control.is_null())
            controls.push_back(std::move(control));
    }
    // This is the child that has the focus or would get it when the form becomes active, so it can
    // be set while another window is in front. With no such child, or a nameless one, "focus" is
    // null.
    QWidget* focus = form.focusWidget();
    return {{"caption", text(form.windowTitle())},
            {"visible", form.isVisible()},
            {"focus", focus && !focus->objectName().isEmpty() ? json(text(focus->objectName())) : json(nullptr)},
            {"controls", controls}};
}

void setControl(QWidget& form, const std::string& name, const json& request)
{
    const ControlKind* kind = kindOf(findControl(form, name));
    // Refuses trees, buttons, frames and labels, whose rows have no set function. Disabled and
    // hidden controls are refused later, when the set function calls usable().
    if (!kind || !kind->set)
        throw fp::HostError("The control " + name + " takes no text or value.");
    kind->set(form, name, request);
}

void clickControl(QWidget& form, const std::string& name)
{
    // Asking for the base class lets check boxes and option buttons be clicked as well as ordinary
    // buttons.
    usable<QAbstractButton>(form, name, "button").click();
}

void chooseEntry(QWidget& form, const std::string& name, const json& request)
{
    auto& combo = usable<QComboBox>(form, name, "combo box");
    // "index" wins when both are present. Unlike setting the text of an editable combo box, either
    // way can only pick an entry that exists.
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
        // Walks the nodes from the top, parents before children, comparing full paths. The loop
        // ends at the first match, so of two nodes with the same path the upper one is taken.
        for (QTreeWidgetItemIterator it(&tree); *it && !node; ++it)
            if (nodePath(tree, *it) == wanted)
                node = *it;
    }
    if (!node)
        throw fp::HostError("The tree " + name + " has no node " + path + ".");
    tree.setCurrentItem(node);
    // Making a node current in code involves no mouse, so the click signals are emitted by hand.
    // The single click comes before the double click, as it does for a user.
    emit tree.itemClicked(node, 0);
    if (doubleClick)
        emit tree.itemDoubleClicked(node, 0);
}

void pressKey(QWidget& form, const std::string& key)
{
    const QKeySequence sequence = QKeySequence::fromString(QString::fromStdString(key), QKeySequence::PortableText);
    // Refuses a text that yields no key, and a sequence of several such as "Ctrl+K, Ctrl+C".
    // "Ctrl+S" passes as one combination: the S key with the Control modifier.
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown)
        throw fp::HostError("\"" + key + "\" is not a key.");
    const QKeyCombination combination = sequence[0];
    // Without a focused child the form itself receives the key.
    QWidget* target = form.focusWidget() ? form.focusWidget() : &form;
    QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
    // sendEvent() delivers at once, so the handlers of the press have finished before the release
    // is prepared.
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

json describeGeometry(QWidget& form, const std::optional<std::string>& control)
{
    // A form is measured with its frame and title bar, a control by its own size. The control's
    // corner is mapped to global coordinates, so both areas use the same origin as the screen
    // rectangle.
    QRect area = form.frameGeometry();
    if (control) {
        QWidget& widget = findControl(form, *control);
        area = QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
    }
    json reply = rectangle(area);
    // The screen is the one the form is on, without the space that taskbars and the like reserve,
    // also when a control was measured.
    reply["screen"] = rectangle(form.screen()->availableGeometry());
    return reply;
}

FormWatcher::FormWatcher(QObject* parent) : QObject(parent)
{
    // Installed on the application, the filter sees events for every object in it, not just forms.
    // Qt drops the filter when the watcher is destroyed.
    qApp->installEventFilter(this);
}

void FormWatcher::scan()
{
    // Picks up forms that exist already, whose next show or hide might otherwise be the first sign
    // of them. Running it again is harmless, as watch() ignores a form it knows.
    for (auto* widget : QApplication::topLevelWidgets())
        if (isForm(widget))
            watch(widget);
}

void FormWatcher::watch(QWidget* form)
{
    // Without this test each further call would add a connection, and one destroyed form would be
    // recorded as unloaded several times.
    if (watched_.contains(form))
        return;
    watched_.insert(form);
    // Copied now because destroyed passes a bare QObject whose widget part is already gone.
    const std::string name = text(form->objectName());
    // Dropping the address from both sets lets a later form at the same address count as new. A
    // form destroyed while shown is recorded as hidden first and then as unloaded, so a client
    // sees the two in that order.
    connect(form, &QObject::destroyed, this, [this, name](QObject* gone) {
        watched_.remove(gone);
        if (visible_.remove(gone))
            fp::automation::recordEvent({{"type", "form-hidden"}, {"form", name}});
        fp::automation::recordEvent({{"type", "form-unloaded"}, {"form", name}});
    });
}

bool FormWatcher::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    // The type is compared first because it is cheap and rules out nearly all the events passing
    // through here.
    if ((type == QEvent::Show || type == QEvent::Hide) && isForm(watched)) {
        auto* form = static_cast<QWidget*>(watched);
        // Forms created after scan() are taken on here, at their first show or hide.
        watch(form);
        const std::string name = text(form->objectName());
        // visible_ turns events into changes of state: a second Show in a row records nothing, and
        // neither does a Hide for a form not seen shown.
        if (type == QEvent::Show && !visible_.contains(form)) {
            visible_.insert(form);
            fp::automation::recordEvent({{"type", "form-shown"}, {"form", name}});
        } else if (type == QEvent::Hide && visible_.remove(form)) {
            fp::automation::recordEvent({{"type", "form-hidden"}, {"form", name}});
        }
    }
    // The base class answers false, so the event goes on to its receiver; the filter only watches.
    // It runs before the form handles the event itself.
    return QObject::eventFilter(watched, event);
}

} // namespace fphost
