#pragma once
// The add-ins' forms as the automation sees them: every top-level widget whose objectName
// starts with "frm", its named controls by kind, and the user's actions on them.
#include <nlohmann/json.hpp>

#include <QObject>
#include <QPointer>
#include <QSet>

#include <optional>
#include <string>

class QWidget;

namespace fphost {

// Every form that exists now: [{"form", "caption", "visible"}].
nlohmann::json listForms();
// The form of that name; raises fp::HostError when there is none.
QWidget& findForm(const std::string& name);
// {"caption", "visible", "focus", "controls": [...]}.
nlohmann::json describeForm(QWidget& form);

// The user's actions. Each raises fp::HostError for an unknown control, a control of
// another kind, or one that is disabled or hidden.
void setControl(QWidget& form, const std::string& control, const nlohmann::json& request);
void clickControl(QWidget& form, const std::string& control);
void chooseEntry(QWidget& form, const std::string& control, const nlohmann::json& request);
// Selects the node as a click would; with doubleClick, then double-clicks it.
void selectTreeNode(QWidget& form, const std::string& control, const std::string& path,
                    bool doubleClick = false);
// Sends the key ("Escape", "Return", "Tab", "Shift+Tab"...) to the form's focus control (the
// form itself when none has the focus) as the keyboard does: a press and a release, passed on
// to the parents while ignored. Raises fp::HostError for a text that names no single key.
void pressKey(QWidget& form, const std::string& key);
// {"x", "y", "width", "height"} on the desktop of the form's frame, or of one of its controls
// when `control` is given, with "screen": the same for the available area of its screen.
nlohmann::json describeGeometry(QWidget& form, const std::optional<std::string>& control);

// Records form-shown, form-hidden and form-unloaded events for the forms.
class FormWatcher : public QObject {
    Q_OBJECT
public:
    explicit FormWatcher(QObject* parent = nullptr);
    // Notices forms that appeared since the last call (so that their end is seen too).
    void scan();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* form);

    QSet<QObject*> watched_;
    QSet<QObject*> visible_;
};

} // namespace fphost
