// The main window: its folder list, page tabs, menus, geometry, status bar, and screenshots.
#include "host/automation/automation_handlers.h"

#include "host/automation/automation_request.h"
#include "host/window/bar_view.h"
#include "host/window/folder_list.h"
#include "host/automation/form_probe.h"
#include "host/window/main_window.h"
#include "host/window/page_tabs.h"
#include "host/automation/window_probe.h"
#include "platform/errors.h"

#include <QMenuBar>
#include <QPixmap>
#include <QStatusBar>

namespace fphost {

namespace {

using nlohmann::json;

const char* openedName(MainWindow::Opened opened)
{
    // There is no default, so a compiler can point out an enumerator that is not handled. Refused
    // leaves the switch and shares the final return.
    switch (opened) {
    case MainWindow::Opened::Editor: return "editor";
    case MainWindow::Opened::Viewer: return "viewer";
    case MainWindow::Opened::Opener: return "opener";
    case MainWindow::Opened::Refused: break;
    }
    return "refused";
}

json windowFolders(RequestContext& context, const json&)
{
    json rows = json::array();
    for (const auto& row : context.window.folderList().rows()) {
        json described = {{"path", row.path}, {"folder", row.folder}, {"expanded", row.expanded}, {"open", row.open}};
        // The key is sent only for rows that have a note; a client must read its absence as false.
        if (row.note)
            described["note"] = true;
        rows.push_back(std::move(described));
    }
    return {{"rows", rows}};
}

json windowExpand(RequestContext& context, const json& r)
{
    const std::string path = textArgument(r, "path");
    // A request without "expanded" expands the folder; collapsing needs an explicit false.
    context.window.folderList().setExpanded(path, r.value("expanded", true));
    return json::object();
}

json windowActivate(RequestContext& context, const json& r)
{
    const std::string path = textArgument(r, "path");
    // Tested before activating, so an unknown path is an error, whereas a file the window declines
    // to open is a normal reply with "refused".
    if (!context.window.folderList().hasFile(path))
        throw fp::HostError("The folder list has no file " + path + ".");
    return {{"opened", openedName(context.window.activateFile(path))}};
}

json windowTabs(RequestContext& context, const json&)
{
    // The current tab is recognised by the address of its editor, not by its path.
    const auto* current = &context.window.page();
    json tabs = json::array();
    for (const auto* editor : context.window.tabs().openPages())
        tabs.push_back({{"path", editor->page().relativePath()},
                        {"changed", editor->page().isModified()},
                        {"current", editor == current}});
    return {{"tabs", tabs}};
}

PageEditor& tabOf(RequestContext& context, const std::string& path)
{
    // Turns a missing tab into an error here, so the callers can use the reference without a test
    // of their own.
    auto* editor = context.window.tabs().editorOf(path);
    if (!editor)
        throw fp::HostError("No tab holds the page " + path + ".");
    return *editor;
}

json tabSelect(RequestContext& context, const json& r)
{
    context.window.tabs().select(tabOf(context, textArgument(r, "path")));
    return json::object();
}

json tabClose(RequestContext& context, const json& r)
{
    // Closes the tab named by the path, which need not be the current one. When closePage()
    // answers false the client gets an error instead of an empty reply.
    if (!context.window.closePage(tabOf(context, textArgument(r, "path"))))
        throw fp::HostError(kPageKeptOpen);
    return json::object();
}

json windowMenus(RequestContext& context, const json&)
{
    // Must come before the menu bar is read, so that the menus described are those after the
    // flush.
    context.window.barView().flush();
    return {{"menus", describeMenus(*context.window.menuBar())}};
}

json windowGeometry(RequestContext& context, const json&)
{
    // Without a control name the area is that of the whole window, frame included.
    return describeGeometry(context.window, std::nullopt);
}

json windowStatus(RequestContext& context, const json&)
{
    // Taken once, so all four texts of the reply belong to the same moment.
    const auto texts = context.window.statusTexts();
    return {{"text", texts.message},
            {"caret", texts.caret},
            {"encoding", texts.encoding},
            {"lineEnds", texts.lineEnds}};
}

json screenshot(RequestContext& context, const json& r)
{
    // Without "form" the main window is pictured; an unknown form name raises in findForm() before
    // anything is written.
    QWidget& widget = r.contains("form") ? findForm(textArgument(r, "form")) : static_cast<QWidget&>(context.window);
    const std::string file = textArgument(r, "file");
    // grab() draws the widget itself, so other windows lying over it do not appear in the picture,
    // nor does the window frame. The format is PNG whatever the file name ends in, and save()
    // answers false when the file cannot be written.
    if (!widget.grab().save(QString::fromStdString(file), "PNG"))
        throw fp::HostError("The screenshot cannot be written to " + file + ".");
    return {{"file", file}};
}

} // namespace

const RequestTable& windowRequests()
{
    // The table is a function-local static: it is filled once, at the first call, and the
    // reference handed out remains good afterwards.
    static const RequestTable table = {
        {"window.folders", windowFolders},
        {"window.expand", windowExpand},
        {"window.activate", windowActivate},
        {"window.tabs", windowTabs},
        {"tab.select", tabSelect},
        {"tab.close", tabClose},
        {"window.menus", windowMenus},
        {"window.geometry", windowGeometry},
        {"window.status", windowStatus},
        {"screenshot", screenshot},
    };
    return table;
}

} // namespace fphost
