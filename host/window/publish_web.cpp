/*
 * Takes a web on disk through a publish: plan it, confirm the plan, settle conflicts, ask the
 * add-ins, send the files, then report. publishWeb runs these steps in order and leaves early when
 * the plan is declined or an add-in cancels, both before anything is sent. The confirmation and
 * the progress come in as callbacks, so publishWeb itself needs no window for them;
 * confirmPlanInDialog and publishProgressDialog supply the versions with dialogs. The remaining
 * functions build the text that these steps show.
 */
#include "host/window/publish_web.h"

#include "host/window/failure_report.h"
#include "host/webs/open_web.h"
#include "platform/errors.h"
#include "platform/services.h"
#include "platform/settings.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QApplication>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace fphost {

namespace {

constexpr const char* kSettingsApp = "fphost";
constexpr const char* kDestinationsSection = "Publish Destinations";
constexpr const char* kOnlyDiskWebs = "Only a web on disk can be published; open the web's folder to publish it.";
constexpr const char* kAddinCancelled = "An add-in cancelled the publish; nothing was sent.";
constexpr const char* kDeleteTick = "&Delete the files at the destination that the web lacks";
// Continues a sentence begun in replaceConflicts, hence the leading space: "2 files at ... were
// changed there since the last publish, ...".
constexpr const char* kConflictsQuestion = " since the last publish, by someone else. Replace them with the web's?";
constexpr std::uint64_t kMegabyte = 1'000'000;
constexpr int kProgressDelayMs = 500;
// A long list is cut in the message, which must stay on the screen.
constexpr std::size_t kListedAtMost = 20;

// Each path brings its own leading line break, so an empty list adds nothing to the text. With 23
// paths, 20 are listed and the last line says "and 3 more".
std::string listed(const std::vector<std::string>& paths)
{
    std::string text;
    for (std::size_t i = 0; i < paths.size() && i < kListedAtMost; ++i)
        text += "\n  " + paths[i];
    if (paths.size() > kListedAtMost)
        text += "\n  … and " + std::to_string(paths.size() - kListedAtMost) + " more";
    return text;
}

std::string counted(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

bool replaceConflicts(const publish::Plan& plan, const std::string& to)
{
    // Without conflicts there is nothing to ask, and false leaves the option to overwrite off.
    if (plan.conflicts.empty())
        return false;
    const std::string text = counted(plan.conflicts.size(), "file", "files") + " at " + to +
                             (plan.conflicts.size() == 1 ? " was" : " were") + " changed there" + kConflictsQuestion +
                             listed(plan.conflicts);
    // No is the default answer, so pressing Enter without reading keeps the destination's files.
    return fp::MsgBox(text, fp::MsgButtons::YesNo, fp::MsgIcon::Exclamation, kHostTitle, fp::MsgAnswer::No) ==
           fp::MsgAnswer::Yes;
}

void tellOutcome(const publish::Outcome& outcome, const std::string& to)
{
    const bool clean = outcome.failed.empty() && !outcome.cancelled;
    fp::MsgBox(publish::outcomeText(outcome, to), fp::MsgButtons::Ok,
               clean ? fp::MsgIcon::Information : fp::MsgIcon::Exclamation, kHostTitle);
}

} // namespace

publish::Prepared planPublish(const fp::Web& web, const std::string& to)
{
    const auto* own = hostWebOf(web);
    // A web that hostWebOf gives no host web for and one without a local folder end in the same
    // error.
    const auto folder = own ? own->localFolder() : std::nullopt;
    if (!folder)
        throw fp::HostError(kOnlyDiskWebs);
    return publish::preparePublish(web.Url(), folder->string(), to);
}

std::string planText(const publish::Plan& plan, const std::string& to)
{
    std::string text = "Publish the web to " + to + "?";
    // The counts are of the whole lists, even where listed() cuts the names. New folders are only
    // counted, and left out when there are none.
    text += "\n\nNew: " + counted(plan.newFiles.size(), "file", "files") +
            (plan.folders.empty() ? "" : " and " + counted(plan.folders.size(), "folder", "folders")) +
            listed(plan.newFiles);
    text += "\n\nChanged: " + counted(plan.changed.size(), "file", "files") + listed(plan.changed);
    text += "\n\nChanged at the destination since the last publish: " +
            counted(plan.conflicts.size(), "file", "files") + listed(plan.conflicts);
    text += "\n\nAt the destination but not in the web: " + counted(plan.extra.size(), "entry", "entries") +
            listed(plan.extra);
    text += "\n\nUnchanged: " + counted(plan.unchanged.size(), "file", "files") + ".";
    return text;
}

std::optional<publish::Outcome> publishWeb(HostApplication& app, const std::shared_ptr<fp::Web>& web,
                                           const PublishChoices& choices, const PlanConfirmation& confirm,
                                           const PublishProgress& progress)
{
    publish::Prepared prepared = planPublish(*web, choices.to);
    // Reached only when planning did not throw, so a destination that cannot be planned leaves the
    // remembered one as it was. The web's URL is the key that rememberedDestination reads.
    fp::Settings().SaveSetting(kSettingsApp, kDestinationsSection, web->Url(), choices.to);
    const auto deleteExtra = confirm(planText(prepared.plan, choices.to), choices.deleteExtra);
    // This tests whether there is an answer, not the tick: an optional holding false goes on and
    // publishes without deleting.
    if (!deleteExtra)
        return std::nullopt;
    // The question about conflicts is asked here, after the plan is accepted and before the
    // add-ins are told, so they hear only of a publish the user has agreed to.
    const publish::Options options{*deleteExtra, replaceConflicts(prepared.plan, choices.to)};
    // True means that an add-in cancelled. This leaves as an exception, unlike a declined plan,
    // which returns nullopt.
    if (app.raiseBeforeWebPublish(web))
        throw fp::HostError(kAddinCancelled);
    const publish::Outcome outcome = publish::publish(prepared, options, progress);
    // Add-ins are told of success only when no file failed and the run was not cancelled, the same
    // test that picks the icon in tellOutcome.
    app.raiseAfterWebPublish(web, outcome.failed.empty() && !outcome.cancelled);
    tellOutcome(outcome, choices.to);
    return outcome;
}

std::string rememberedDestination(const std::string& webUrl)
{
    return fp::Settings().GetSetting(kSettingsApp, kDestinationsSection, webUrl);
}

std::string progressText(const publish::Progress& progress)
{
    const auto megabytes = [](std::uint64_t bytes) {
        // Whole-number rounding to the nearest tenth: 1'250'000 bytes give (12'500'000 + 500'000)
        // / 1'000'000 = 13 tenths, shown as "1.3".
        const auto tenths = (bytes * 10 + kMegabyte / 2) / kMegabyte;
        return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    };
    return std::to_string(progress.files) + " of " + std::to_string(progress.totalFiles) + " files, " +
           megabytes(progress.bytes) + " of " + megabytes(progress.totalBytes) + " MB: " + progress.path;
}

PublishProgress publishProgressDialog(QWidget* parent, const std::string& to)
{
    // Made at the first file, so that it never shows over the plan's confirmation.
    auto dialog = std::make_shared<std::unique_ptr<QProgressDialog>>();
    // A std::function must be copyable and a unique_ptr is not, so the shared_ptr around it lets
    // copies of the callback share one dialog, which lives as long as the last copy.
    return [dialog, parent, to](const publish::Progress& progress) {
        if (!*dialog) {
            *dialog = std::make_unique<QProgressDialog>(parent);
            (*dialog)->setWindowTitle(QString::fromStdString(kPublishWebTitle + std::string(" to ") + to));
            (*dialog)->setMinimumDuration(kProgressDelayMs);
            (*dialog)->setWindowModality(Qt::WindowModal);
        }
        QProgressDialog& shown = **dialog;
        shown.setMaximum(static_cast<int>(progress.totalFiles));
        shown.setLabelText(QString::fromStdString(progressText(progress)));
        shown.setValue(static_cast<int>(progress.files));
        // The publish runs inside the event loop's thread, so events are processed here for the
        // dialog to repaint and for a click on Cancel to arrive before it is tested.
        QApplication::processEvents();
        return !shown.wasCanceled();
    };
}

std::optional<bool> confirmPlanInDialog(QWidget* parent, const std::string& planText, bool deleteExtra)
{
    // On the stack with the widgets as its children, so they all go when the function returns; the
    // tick is read before that.
    QDialog dialog(parent);
    dialog.setObjectName("PublishPlan");
    dialog.setWindowTitle(kPublishWebTitle);
    auto* layout = new QVBoxLayout(&dialog);
    auto* plan = new QPlainTextEdit(QString::fromStdString(planText), &dialog);
    plan->setReadOnly(true);
    plan->setAccessibleName("Plan");
    auto* tick = new QCheckBox(kDeleteTick, &dialog);
    tick->setObjectName("DeleteExtra");
    tick->setChecked(deleteExtra);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText("&Publish");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(plan);
    layout->addWidget(tick);
    layout->addWidget(buttons);
    dialog.resize(560, 420);
    // Closing the window or pressing Escape rejects the dialog too, and so counts as Cancel.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return tick->isChecked();
}

} // namespace fphost
