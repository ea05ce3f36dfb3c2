#pragma once
// Renders the command-bar model in a main window: the active menu bar as the window's menu
// bar (a popup as a menu), every other bar as a tool bar. A burst of changes to the model is
// rendered once, when control is back in the event loop and before the next paint; whoever
// reads the rendered menus or tool bars calls flush() first.
#include "host/addins/command_bars.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class QWidget;

namespace fphost {

class BarView : public QObject {
    Q_OBJECT
public:
    BarView(QMainWindow& window, std::shared_ptr<HostCommandBars> bars);

    // Renders now if the model changed since the last rendering.
    void flush();
    // Clicks the rendered control as a user would. Gives the error a click handler raised,
    // or "" when all went well.
    std::string click(const std::shared_ptr<HostButton>& button);
    // The rendered action of a button (nullptr when not rendered).
    QAction* actionOf(const std::shared_ptr<HostButton>& button) const;
    // Gives the button's rendered action these shortcuts (the host's own commands), shown in
    // its menu.
    void setShortcuts(const std::shared_ptr<HostButton>& button, QList<QKeySequence> keys);
    // How many times the bars were rendered: each one builds every menu and tool bar anew.
    int renders() const { return renders_; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // A click handler raised this error (clicks from the window).
    void clickFailed(const QString& message);

private:
    void scheduleRender();
    void showCheck(const HostButton& button);
    void render();
    void fillMenu(QMenu& menu, const HostBar& bar);
    QAction* makeButtonAction(const std::shared_ptr<HostButton>& button, QObject* owner, bool inMenu);
    void fillToolBar(QToolBar& toolBar, const HostBar& bar);
    void triggered(const std::weak_ptr<HostButton>& button);

    QMainWindow& window_;
    std::shared_ptr<HostCommandBars> bars_;
    fp::Connection modelChanged_;
    fp::Connection checkChanged_;
    bool dirty_ = true;
    bool scheduled_ = false;
    std::vector<QPointer<QObject>> rendered_;
    std::map<const HostButton*, QPointer<QAction>> actions_;
    std::map<const HostButton*, QList<QKeySequence>> shortcuts_;
    std::string lastError_;
    int renders_ = 0;
};

} // namespace fphost
