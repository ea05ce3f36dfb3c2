/*
 * Ties the window's editors to recovery files on disk. When the tabs report a change, pagesChanged
 * matches the watched pages to the open ones; an edit marks its page and starts one shared timer,
 * and when that runs out keepChanged writes the marked pages. Separately, offerOrphans takes the
 * files left behind, asks about each page, and puts a recovered one back into the same watching.
 */
#include "host/window/crash_recovery.h"

#include "host/window/failure_report.h"
#include "host/window/main_window.h"
#include "host/webs/open_web.h"
#include "platform/errors.h"
#include "platform/services.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>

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
    // When the web open in the window has this address, it is read itself and web stays null;
    // otherwise openWebAt supplies one, held here until the read is done.
    const auto active = window.app().ActiveWeb();
    const auto* own = active ? hostWebOf(*active) : nullptr;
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
        // files_ stays null: offerOrphans tests for that, and without the connections below
        // nothing else gets to use it.
        return;
    }
    keepTimer_.setSingleShot(true);
    keepTimer_.setInterval(kKeepAfterMs);
    connect(&keepTimer_, &QTimer::timeout, this, &CrashRecovery::keepChanged);
    connect(&window_.tabs(), &PageTabs::pagesChanged, this, &CrashRecovery::pagesChanged);
    pagesChanged();
}

CrashRecovery::~CrashRecovery() = default;

void CrashRecovery::follow(PageEditor& editor)
{
    // pagesChanged calls this for every open editor each time it runs; a second connection would
    // run edited twice for one change, so an editor already followed is passed over.
    if (!followed_.insert(&editor).second)
        return;
    // Told before the edit is made (the editor tells no more while no assistive tool listens):
    // the text is kept once the timer runs out, well after.
    connect(editor.editor(), &QsciScintilla::SCN_MODIFIED, this,
            [this, e = &editor](int, int modificationType, const char*, int, int, int, int, int, int, int) {
                if (modificationType & (QsciScintilla::SC_MOD_BEFOREINSERT | QsciScintilla::SC_MOD_BEFOREDELETE))
                    edited(e);
            });
    // Both containers are keyed by bare pointers, and pagesChanged and keepChanged use the keys of
    // watched_ as live editors, so a dying editor has to leave them. The pointer serves only as a
    // key here and is not dereferenced.
    connect(&editor, &QObject::destroyed, this, [this, e = &editor] {
        followed_.erase(e);
        watched_.erase(e);
    });
}

void CrashRecovery::pagesChanged()
{
    const auto web = window_.app().ActiveWeb();
    const std::string webUrl = web ? web->Url() : std::string();
    const auto open = window_.tabs().openPages();
    for (auto it = watched_.begin(); it != watched_.end();) {
        const auto& page = it->first->page();
        const bool same = std::find(open.begin(), open.end(), it->first) != open.end() && it->second.web == webUrl &&
                          it->second.path == page.relativePath() && it->second.generation == page.generation();
        if (same) {
            ++it;
            continue;
        }
        // Closed, reloaded or given another path: what was kept of it no longer stands.
        drop(it->second);
        // The erase comes after drop, which reads the web and path from this entry.
        it = watched_.erase(it);
    }
    for (auto* editor : open) {
        follow(*editor);
        const auto& page = editor->page();
        // An editor already watched keeps its entry, with its base and flags; a new one starts
        // with an empty base that is filled just below.
        auto [it, added] = watched_.try_emplace(editor, Watched{webUrl, page.relativePath(), page.generation(), {}});
        auto& watched = it->second;
        const bool modified = page.isModified();
        // Typing takes a page from unmodified to modified and leaves the base alone, as it is the
        // text the edits began from. Saving takes it back to unmodified: the base becomes the
        // fingerprint of the saved text and the recovery file goes.
        if (added || (watched.modified && !modified)) {
            // Opened, saved, or undone to the text saved: nothing of it is unsaved.
            watched.base = pageFingerprint(page.textView());
            drop(watched);
            watched.changedSinceKept = false;
        }
        watched.modified = modified;
    }
}

void CrashRecovery::edited(PageEditor* editor)
{
    const auto watched = watched_.find(editor);
    if (watched == watched_.end())
        return;
    watched->second.changedSinceKept = true;
    // A running timer is not restarted: with changes at 0, 500 and 1900 ms the keep comes at about
    // 2000 ms. Restarting it at each change would put the keep off for as long as the typing went
    // on.
    if (!keepTimer_.isActive())
        keepTimer_.start();
}

void CrashRecovery::keepChanged()
{
    for (auto& [editor, watched] : watched_)
        if (watched.changedSinceKept)
            keep(*editor, watched);
}

void CrashRecovery::keep(PageEditor& editor, Watched& watched)
{
    watched.changedSinceKept = false;
    // The edit that set the mark may have been undone or saved since, and then there is nothing to
    // keep.
    if (!editor.page().isModified())
        return;
    try {
        files_->keep({watched.web, watched.path, editor.page().text(), watched.base});
        keepFailureTold_ = false;
    } catch (const std::exception& e) {
        // Told once until a keep succeeds again, not at every pause in the typing.
        if (!keepFailureTold_)
            window_.showStatus(kNotKept + std::string(e.what()));
        keepFailureTold_ = true;
    }
}

void CrashRecovery::drop(const Watched& watched)
{
    files_->drop(watched.web, watched.path);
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
        // The base is a fingerprint of decoded text, not of bytes, so the page is decoded before
        // the two are compared. An error on the way becomes part of the question, which is still
        // asked.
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
    auto* editor = window_.tabs().editorOf(page.path);
    // The calls above can come back without the page being open in the right web, so the outcome
    // is checked; the error raised here makes offer leave the recovery file in place.
    if (!editor || window_.app().ActiveWeb()->Url() != page.web)
        throw fp::HostError(kRecoverLater + page.path + kRecoverLaterWhy);
    editor->replaceParts({{0, editor->page().byteLength(), page.text}});
    // Makes sure the editor has an entry in watched_, as at() raises when there is none. The keep
    // does not wait for the timer, because offer discards the orphan's file next.
    pagesChanged();
    keep(*editor, watched_.at(editor));
}

} // namespace fphost
