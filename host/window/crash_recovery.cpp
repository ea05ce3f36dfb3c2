#include "host/window/crash_recovery.h"

#include "host/window/failure_report.h"
#include "host/window/main_window.h"
#include "host/webs/open_web.h"
#include "platform/errors.h"
#include "platform/services.h"

#include <Qsci/qsciscintilla.h>

namespace fphost {

namespace {

// How long after a change the unsaved text is kept, at most.
constexpr int kKeepAfterMs = 2000;
constexpr const char* kNotKept = "Unsaved edits are not kept for recovery after a crash: ";
constexpr const char* kRecoverTitle = "Recover Unsaved Edits";
constexpr const char* kRecoverQuestion = "fphost ended before your edits of ";
constexpr const char* kRecoverQuestionIn = " in ";
constexpr const char* kRecoverQuestionEnd =
    " were saved. Recover them? (Yes opens the page with your edits, unsaved; No discards them.)";
constexpr const char* kChangedSince =
    "\n\nThe page has changed since your edits were kept: saving them replaces that change.";
constexpr const char* kUnreadableNow = "\n\nThe page cannot be read now: ";
constexpr const char* kUnreadableFile = "A recovery file could not be read and was removed: ";
constexpr const char* kRecoverLater = "The edits of ";
constexpr const char* kRecoverLaterWhy = " are kept and offered again at the next start: the page was not opened.";

// The page's bytes as they are now in the web at this address: the open web, or the same
// opened for reading alone.
std::string pageBytesNow(MainWindow& window, const std::string& url, const std::string& path)
{
    const auto active = window.app().ActiveWeb();
    const auto* own = dynamic_cast<const HostWeb*>(active.get());
    const auto web = own && own->Url() == url ? nullptr : openWebAt(url);
    return (web ? web.get() : own)->pageStore(path)->read();
}

} // namespace

CrashRecovery::CrashRecovery(MainWindow& window, std::string folder) : window_(window)
{
    try {
        files_ = std::make_unique<RecoveryFiles>(std::move(folder));
    } catch (const std::exception& e) {
        window_.showStatus(kNotKept + std::string(e.what()));
        return;
    }
    keepTimer_.setSingleShot(true);
    keepTimer_.setInterval(kKeepAfterMs);
    connect(&keepTimer_, &QTimer::timeout, this, &CrashRecovery::keepNow);
    watch(window_.page());
}

CrashRecovery::~CrashRecovery() = default;

void CrashRecovery::watch(PageEditor& editor)
{
    // Told before the edit is made (the editor tells no more while no assistive tool listens):
    // the text is kept once the timer runs out, well after.
    connect(editor.editor(), &QsciScintilla::SCN_MODIFIED, this,
            [this](int, int modificationType, const char*, int, int, int, int, int, int, int) {
                if (modificationType & (QsciScintilla::SC_MOD_BEFOREINSERT | QsciScintilla::SC_MOD_BEFOREDELETE))
                    keepSoon();
            });
    connect(&editor, &PageEditor::pageStateChanged, this, [this, &editor] { pageStateChanged(editor); });
}

void CrashRecovery::pageStateChanged(PageEditor& editor)
{
    const auto web = window_.app().ActiveWeb();
    if (watched_ && (!editor.page().isOpen() || editor.page().relativePath() != watched_->path)) {
        files_->drop(watched_->web, watched_->path);
        watched_.reset();
    }
    if (!editor.page().isOpen() || !web)
        return;
    if (!watched_)
        watched_ = Watched{web->Url(), editor.page().relativePath(), {}};
    if (!editor.page().isModified()) {
        // Opened, saved, or undone to the text saved: nothing of it is unsaved.
        watched_->base = pageFingerprint(editor.page().text());
        files_->drop(watched_->web, watched_->path);
    }
}

void CrashRecovery::keepSoon()
{
    if (!keepTimer_.isActive())
        keepTimer_.start();
}

void CrashRecovery::keepNow()
{
    keep(window_.page());
}

void CrashRecovery::keep(PageEditor& editor)
{
    if (!watched_ || !editor.page().isOpen() || !editor.page().isModified())
        return;
    try {
        files_->keep({watched_->web, watched_->path, editor.page().text(), watched_->base});
        keepFailureTold_ = false;
    } catch (const std::exception& e) {
        // Told once until a keep succeeds again, not at every pause in the typing.
        if (!keepFailureTold_)
            window_.showStatus(kNotKept + std::string(e.what()));
        keepFailureTold_ = true;
    }
}

void CrashRecovery::offerOrphans()
{
    if (!files_)
        return;
    Orphans orphans;
    if (!reportingFailures([&] { orphans = files_->takeOrphans(); }))
        return;
    for (const auto& file : orphans.unreadable)
        tellFailure(kUnreadableFile + file);
    for (const auto& orphan : orphans.pages)
        offer(orphan);
}

std::string CrashRecovery::pageNowNote(const KeptPage& page) const
{
    try {
        const std::string bytes = pageBytesNow(window_, page.web, page.path);
        return pageFingerprint(decodePage(bytes).text) == page.base ? "" : kChangedSince;
    } catch (const std::exception& e) {
        return kUnreadableNow + std::string(e.what());
    }
}

void CrashRecovery::offer(const OrphanPage& orphan)
{
    const auto& page = orphan.page;
    const std::string question = kRecoverQuestion + page.path + kRecoverQuestionIn + page.web + kRecoverQuestionEnd +
                                 pageNowNote(page);
    if (fp::MsgBox(question, fp::MsgButtons::YesNo, fp::MsgIcon::Question, kRecoverTitle) != fp::MsgAnswer::Yes) {
        files_->discard(orphan);
        return;
    }
    // A page that cannot be opened keeps its file: it is offered again at the next start.
    if (reportingFailures([&] { recover(orphan); }))
        files_->discard(orphan);
}

void CrashRecovery::recover(const OrphanPage& orphan)
{
    const auto& page = orphan.page;
    const auto web = window_.app().ActiveWeb();
    if (!web || web->Url() != page.web)
        window_.openWeb(page.web);
    window_.openPage(page.path);
    auto& editor = window_.page();
    const bool opened = editor.page().isOpen() && editor.page().relativePath() == page.path &&
                        window_.app().ActiveWeb()->Url() == page.web;
    if (!opened)
        throw fp::HostError(kRecoverLater + page.path + kRecoverLaterWhy);
    editor.replaceParts({{0, editor.page().text().size(), page.text}});
    keep(editor);
}

} // namespace fphost
