#pragma once
// The host object model as the add-in sees it: application, webs, folders, files,
// the page document with its selection, and the command bars. Implemented by the host.
// Every call may raise fp::HostError.
#include "platform/events.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fp {

// Base of every object-model object; an interface is queried with std::dynamic_pointer_cast.
class Object {
public:
    virtual ~Object() = default;
};

// ---- Webs, folders, files -------------------------------------------------------------

class WebFile : public Object {
public:
    virtual std::string Name() const = 0;
    virtual std::string Url() const = 0;
    // The file's bytes as they are now.
    virtual std::string ReadBytes() const = 0;
    // Replaces the file's bytes whole: a reader finds the old bytes or the new, never a part.
    virtual void WriteBytes(const std::string& bytes) = 0;
};

class WebFiles : public Object {
public:
    // The folder's files in host order, read afresh at each call.
    virtual std::vector<std::shared_ptr<WebFile>> Items() const = 0;
    // The file of exactly this name (case-sensitive) as Items() would list it, or nullptr
    // when there is none; only that one name is looked up.
    virtual std::shared_ptr<WebFile> Find(const std::string& name) const = 0;
    // Copies a local file into the folder under the file's own name.
    virtual std::shared_ptr<WebFile> Add(const std::string& localPath, bool overwrite = true) = 0;
};

class WebFolder;

class WebFolders : public Object {
public:
    // The folder's subfolders in host order, read afresh at each call.
    virtual std::vector<std::shared_ptr<WebFolder>> Items() const = 0;
    // The subfolder of that name; raises HostError when there is none.
    virtual std::shared_ptr<WebFolder> Item(const std::string& name) const = 0;
    // Creates a subfolder of that name (or gives the one already there).
    virtual std::shared_ptr<WebFolder> Add(const std::string& name) = 0;
};

// A walk is every folder object reached from one Web::RootFolder() call. It gives each folder
// once: a folder it reaches again by another way (a second link to it) is left out of the
// listing that reaches it so, while listing the same folder again gives the same children. It
// lists at most kMaxWalkFolders folders and kMaxWalkEntries entries (folders and files) in all:
// past that a folder's listing gives only part of it, or nothing, and its Contents() says so.
inline constexpr std::size_t kMaxWalkFolders = 10'000;
inline constexpr std::size_t kMaxWalkEntries = 200'000;
// What a walk that stopped at its bound tells.
inline const std::string kWebTooLarge = "The web is too large to list whole: a listing of it stops after " +
                                        std::to_string(kMaxWalkFolders) + " folders or " +
                                        std::to_string(kMaxWalkEntries) + " files and folders.";

// A folder's subfolders and files, in host order.
struct FolderContents {
    std::vector<std::shared_ptr<WebFolder>> folders;
    std::vector<std::shared_ptr<WebFile>> files;
    // The walk's bound left out part of the folder, or all of it.
    bool cut = false;
};

class WebFolder : public Object {
public:
    virtual std::string Url() const = 0;
    virtual std::string Name() const = 0;
    virtual std::shared_ptr<WebFolders> Folders() const = 0;
    virtual std::shared_ptr<WebFiles> Files() const = 0;
    // The items of both collections, read at once: a walk that wants both reads each folder
    // only once where the host can.
    virtual FolderContents Contents() const { return {Folders()->Items(), Files()->Items()}; }
};

class Web : public Object {
public:
    virtual std::string Url() const = 0;
    virtual std::shared_ptr<WebFolder> RootFolder() const = 0;
};

// ---- Page document --------------------------------------------------------------------

// One part of a range's text replaced: bytes [start, end) of its htmlText() become `text`.
struct TextEdit {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string text;
};

// A range that holds text; only the Normal view gives one.
class TextRange : public Object {
public:
    // The range's text as the page's source holds it (empty for a caret).
    virtual std::string htmlText() const = 0;
    // Replaces the range (or inserts at the caret) with exactly this text, as one undoable edit.
    virtual void pasteHTML(const std::string& html) = 0;
    // Replaces these parts of the range's text (in order, not overlapping, on character
    // boundaries) as one undoable edit, and nothing else of the page. The caret, the selection
    // and the scrolled view keep their place in the text around the parts: a position after a
    // part moves by the change in length of the parts before it, one inside a part goes to the
    // end of its new text. Raises HostError for parts that do not fit the range's text.
    virtual void replaceParts(const std::vector<TextEdit>& edits) = 0;
    // Where the range begins in its page's text, in bytes.
    virtual std::size_t pageOffset() const = 0;
    // Makes bytes [start, end) of the range's text the page's selection, and the range that part.
    // Raises HostError for a part that does not fit the range's text.
    virtual void select(std::size_t start, std::size_t end) = 0;
};

class Selection : public Object {
public:
    // A TextRange in the Normal view; some other range object in the Preview view.
    virtual std::shared_ptr<Object> createRange() = 0;
};

class HtmlDocument : public Object {
public:
    // The page's address: its web's Url, "/" and its path below the web's root.
    virtual std::string url() const = 0;
    virtual std::shared_ptr<Selection> selection() = 0;
    // A text range over the whole page (in the Normal view).
    virtual std::shared_ptr<TextRange> createTextRange() = 0;
};

// ---- Command bars ---------------------------------------------------------------------

enum class ControlType { Button = 1, Popup = 10 };
enum class ButtonStyle { Automatic = 0, Icon = 1, Caption = 2, IconAndCaption = 3 };

// A picture loaded from a file for a button (see platform/picture.h).
class Picture : public Object {
public:
    virtual std::string path() const = 0;
};

class CommandBar;

class CommandBarControl : public Object {
public:
    virtual ControlType Type() const = 0;
    virtual int Id() const = 0;
    virtual bool Temporary() const = 0;
    virtual std::string Caption() const = 0;
    virtual void setCaption(const std::string&) = 0;
    virtual std::string TooltipText() const = 0;
    virtual void setTooltipText(const std::string&) = 0;
    virtual std::string Tag() const = 0;
    virtual void setTag(const std::string&) = 0;
    virtual bool BeginGroup() const = 0;
    virtual void setBeginGroup(bool) = 0;
    virtual std::string OnAction() const = 0;
    virtual void setOnAction(const std::string&) = 0;
    // Removes the control (a popup with its items) from its bar.
    virtual void Delete() = 0;
};

class CommandBarButton : public CommandBarControl {
public:
    using ClickHandler = Signal<std::shared_ptr<CommandBarButton>, bool&>::Handler;

    virtual ButtonStyle Style() const = 0;
    virtual void setStyle(ButtonStyle) = 0;
    virtual std::shared_ptr<Picture> picture() const = 0;
    virtual void setPicture(std::shared_ptr<Picture>) = 0;
    // Click(Ctrl, CancelDefault): delivered to every connected sink.
    virtual Connection connectClick(ClickHandler handler) = 0;
};

class CommandBarPopup : public CommandBarControl {
public:
    // The popup's own bar, which holds its items.
    virtual std::shared_ptr<fp::CommandBar> CommandBar() const = 0;
};

class CommandBarControls : public Object {
public:
    virtual std::size_t Count() const = 0;
    virtual std::shared_ptr<CommandBarControl> Item(std::size_t index) const = 0; // 0-based
    // Adds at the end, or before the control at `before` (0-based).
    virtual std::shared_ptr<CommandBarControl> Add(ControlType type, std::optional<int> id = {},
                                                   std::optional<std::string> parameter = {},
                                                   std::optional<std::size_t> before = {},
                                                   std::optional<bool> temporary = {}) = 0;
};

class CommandBar : public Object {
public:
    virtual std::string Name() const = 0;
    virtual bool Visible() const = 0;
    virtual void setVisible(bool) = 0;
    virtual bool Temporary() const = 0;
    virtual std::shared_ptr<CommandBarControls> Controls() const = 0;
    // Removes the bar with its controls from the host's command bars.
    virtual void Delete() = 0;
};

enum class BarPosition { Left = 0, Top = 1, Right = 2, Bottom = 3, Floating = 4 };

class CommandBars : public Object {
public:
    virtual std::shared_ptr<CommandBar> ActiveMenuBar() const = 0;
    virtual std::shared_ptr<CommandBar> Add(std::optional<std::string> name = {},
                                            std::optional<BarPosition> position = {},
                                            std::optional<bool> menuBar = {},
                                            std::optional<bool> temporary = {}) = 0;
    // The bar of that name; raises HostError when there is none.
    virtual std::shared_ptr<CommandBar> Item(const std::string& name) const = 0;
    virtual std::vector<std::shared_ptr<CommandBar>> Items() const = 0;
};

// ---- Checking a web --------------------------------------------------------------------

enum class CheckSeverity { Error = 0, Warning = 1, Note = 2 };

// A change the author can make from a row of the report with one click.
struct CheckFix {
    std::string caption;
    std::function<void()> apply;
};

// The report of a web's check: one row for each thing wrong in a page.
class Report : public Object {
public:
    // Adds a row for the bytes [start, start + length) of the page at `pageUrl` (the page
    // file's Url, the offsets into its ReadBytes); a length of 0 marks a place.
    virtual void Add(const std::string& pageUrl, std::size_t start, std::size_t length,
                     CheckSeverity severity, const std::string& text, std::optional<CheckFix> fix = {}) = 0;
};

// ---- Application ----------------------------------------------------------------------

// What a call that needs the open web says when ActiveWeb() is none.
inline constexpr const char* kNoWebOpen = "No web is open.";

class Application : public Object {
public:
    // The web open in the host, or nullptr when none is.
    virtual std::shared_ptr<Web> ActiveWeb() const = 0;
    // The page open in the editor; raises HostError when no page is open.
    virtual std::shared_ptr<HtmlDocument> ActiveDocument() const = 0;
    virtual std::shared_ptr<fp::CommandBars> CommandBars() const = 0;
    virtual std::string Version() const = 0;
    // Shows a short text of what was done in the host's status bar.
    virtual void setStatusBar(const std::string& text) = 0;
    // OnWebNew(pWeb): raised after a web was created.
    virtual Connection connectOnWebNew(std::function<void(std::shared_ptr<Web>)> handler) = 0;
    // OnWebCheck(pWeb, pReport): raised when the web is checked; each sink adds its rows.
    virtual Connection connectOnWebCheck(std::function<void(std::shared_ptr<Web>, std::shared_ptr<Report>)> handler) = 0;
    // OnBeforeWebPublish(pWeb, Cancel): raised before anything of the web is sent; a sink that
    // sets `cancel` stops the publish.
    virtual Connection connectOnBeforeWebPublish(std::function<void(std::shared_ptr<Web>, bool& cancel)> handler) = 0;
    // OnAfterWebPublish(pWeb, Succeeded): raised when a publish ended; Succeeded when every file
    // was sent and nothing failed.
    virtual Connection connectOnAfterWebPublish(std::function<void(std::shared_ptr<Web>, bool succeeded)> handler) = 0;
};

} // namespace fp
