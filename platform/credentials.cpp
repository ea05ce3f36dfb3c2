#include "platform/credentials.h"

#include "platform/automation.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/secrets.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include <deque>
#include <map>
#include <mutex>

namespace fp {

namespace {

constexpr const char* kCredentialsRoot = "HKEY_CURRENT_USER\\Software\\fphost\\Credentials\\";
constexpr const char* kUserValue = "User";
constexpr const char* kPasswordValue = "Password";
constexpr const char* kDialogTitle = "Sign In";
constexpr const char* kDialogText = "The server %1 asks you to sign in (%2).";
constexpr const char* kRefusedText = "It refused the user name and password given last; try again.";
constexpr const char* kUserLabel = "User name:";
constexpr const char* kPasswordLabel = "Password:";
constexpr const char* kRememberCaption = "Remember";

// The lock covers byOrigin and queued, which are reached from several functions.
struct Known {
    std::mutex lock;
    std::map<std::string, Credentials> byOrigin;
    std::deque<std::optional<CredentialsAnswer>> queued;
    std::unique_ptr<CredentialsService> service;
};

Known& known()
{
    static Known instance;
    return instance;
}

class GuiCredentialsDialog : public CredentialsService {
public:
    std::optional<CredentialsAnswer> ask(const std::string& origin, const std::string& realm,
                                         bool lastRefused) override
    {
        // Widgets need a QApplication. The cast gives null both when there is no application
        // object and when it is a plain QCoreApplication, so either case ends in an error here.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            throw Error("A dialog cannot be shown: the program has no window system running");
        QDialog dialog(QApplication::activeWindow());
        dialog.setObjectName(QStringLiteral("SignIn"));
        dialog.setWindowTitle(QString::fromUtf8(kDialogTitle));
        auto* layout = new QFormLayout(&dialog);
        // Both values go into one arg call, so a "%2" inside the origin is not taken for a
        // placeholder. The labels and fields are made without a parent; the layout hands them to
        // the dialog, which deletes them.
        auto* text = new QLabel(QString::fromUtf8(kDialogText).arg(QString::fromStdString(origin),
                                                                  QString::fromStdString(realm)));
        // QLabel otherwise guesses the format, and a realm that looks like markup would be
        // rendered instead of shown as it is.
        text->setTextFormat(Qt::PlainText);
        layout->addRow(text);
        if (lastRefused) {
            auto* refused = new QLabel(QString::fromUtf8(kRefusedText));
            refused->setObjectName(QStringLiteral("Refused"));
            layout->addRow(refused);
        }
        auto* user = new QLineEdit;
        user->setObjectName(QStringLiteral("UserName"));
        auto* password = new QLineEdit;
        password->setObjectName(QStringLiteral("Password"));
        password->setEchoMode(QLineEdit::Password);
        auto* remember = new QCheckBox(QString::fromUtf8(kRememberCaption));
        remember->setObjectName(QStringLiteral("Remember"));
        layout->addRow(QString::fromUtf8(kUserLabel), user);
        layout->addRow(QString::fromUtf8(kPasswordLabel), password);
        layout->addRow(remember);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addRow(buttons);
        // exec blocks in its own event loop until the dialog closes. Closing the window counts as
        // a rejection, the same as Cancel.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return CredentialsAnswer{{user->text().toStdString(), password->text().toStdString()}, remember->isChecked()};
    }
};

class AutomationCredentialsDialog : public CredentialsService {
public:
    std::optional<CredentialsAnswer> ask(const std::string& origin, const std::string& realm,
                                         bool lastRefused) override
    {
        std::optional<CredentialsAnswer> answer;
        {
            // The lock is held just for taking the answer and is released before recordEvent,
            // which takes the automation log's own lock.
            std::lock_guard guard(known().lock);
            if (!known().queued.empty()) {
                answer = std::move(known().queued.front());
                known().queued.pop_front();
            }
        }
        // The event is recorded for a cancelled question too, with a null user and remember false.
        // The password is left out of it.
        automation::recordEvent({{"type", "credentials"},
                                 {"origin", origin},
                                 {"realm", realm},
                                 {"refused", lastRefused},
                                 {"user", answer ? nlohmann::json(answer->credentials.user) : nlohmann::json(nullptr)},
                                 {"remember", answer && answer->remember}});
        return answer;
    }
};

} // namespace

std::string credentialsKey(const std::string& origin)
{
    return kCredentialsRoot + origin;
}

// The Qt dialog is made on first use if no service was set. The reference lasts until
// setCredentialsService replaces the service, which destroys the old one.
CredentialsService& credentialsDialog()
{
    auto& slot = known().service;
    if (!slot)
        slot = makeGuiCredentialsDialog();
    return *slot;
}

// Passing null clears the slot, so the next credentialsDialog call makes the Qt dialog again.
void setCredentialsService(std::unique_ptr<CredentialsService> service)
{
    known().service = std::move(service);
}

std::unique_ptr<CredentialsService> makeGuiCredentialsDialog()
{
    return std::make_unique<GuiCredentialsDialog>();
}

std::unique_ptr<CredentialsService> makeAutomationCredentialsDialog()
{
    return std::make_unique<AutomationCredentialsDialog>();
}

void queueCredentialsAnswer(std::optional<CredentialsAnswer> answer)
{
    std::lock_guard guard(known().lock);
    known().queued.push_back(std::move(answer));
}

std::optional<Credentials> knownCredentials(const std::string& origin)
{
    {
        std::lock_guard guard(known().lock);
        const auto found = known().byOrigin.find(origin);
        if (found != known().byOrigin.end())
            return found->second;
    }
    // The registry is read without holding the lock. Both values must be present, so an entry with
    // just a user name counts as unknown.
    auto& registry = Registry::user();
    const auto user = registry.getString(credentialsKey(origin), kUserValue);
    const auto password = registry.getString(credentialsKey(origin), kPasswordValue);
    if (!user || !password)
        return std::nullopt;
    Credentials remembered{*user, unprotectSecret(*password)};
    std::lock_guard guard(known().lock);
    // Caching the result spares later lookups for this origin the registry read and the decoding
    // of the password.
    known().byOrigin[origin] = remembered;
    return remembered;
}

void keepCredentials(const std::string& origin, const CredentialsAnswer& answer)
{
    // The password goes through protectSecret before it is stored, and knownCredentials reverses
    // that with unprotectSecret. Without "Remember" the registry is not touched, and the answer
    // lives in the map alone.
    if (answer.remember) {
        auto& registry = Registry::user();
        registry.setString(credentialsKey(origin), kUserValue, answer.credentials.user);
        registry.setString(credentialsKey(origin), kPasswordValue, protectSecret(answer.credentials.password));
    }
    std::lock_guard guard(known().lock);
    known().byOrigin[origin] = answer.credentials;
}

// Both places have to be cleared: with the registry entry left, the next knownCredentials call
// would load the refused password into the map again. An origin that is not known is no error.
void forgetCredentials(const std::string& origin)
{
    {
        std::lock_guard guard(known().lock);
        known().byOrigin.erase(origin);
    }
    auto& registry = Registry::user();
    if (registry.keyExists(credentialsKey(origin)))
        registry.deleteKey(credentialsKey(origin));
}

} // namespace fp
