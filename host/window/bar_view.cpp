/*
 * Turns the command-bar model into Qt menus, tool bars and actions, and passes clicks on them back
 * to the model. A change to the model marks the view dirty and queues one rendering, which throws
 * the old widgets away and builds new ones; flush does the same at once. A changed check mark
 * skips this and goes straight to the existing action, found through actions_. Shortcuts are kept
 * apart from the actions, so they outlast each rebuild, and lastError_ carries a failing handler's
 * message back to click.
 */
#include "host/window/bar_view.h"

#include "platform/picture_qt.h"

#include <QAction>
#include <QEvent>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace fphost {

namespace {

// A picture held in memory is drawn from its image, another kind is loaded from its path. Without
// a picture the icon is null.
QIcon iconOf(const HostButton& button)
{
    auto picture = button.picture();
    if (!picture)
        return {};
    if (auto image = std::dynamic_pointer_cast<fp::ImagePicture>(picture))
        return QIcon(QPixmap::fromImage(image->image()));
    return QIcon(QString::fromStdString(picture->path()));
}

// Icon and Automatic fall back to the caption when there is no picture, since the tool button
// would otherwise be blank. The two caption styles do not depend on the picture.
Qt::ToolButtonStyle toolButtonStyle(const HostButton& button)
{
    const bool hasPicture = button.picture() != nullptr;
    switch (button.Style()) {
    case fp::ButtonStyle::Caption: return Qt::ToolButtonTextOnly;
    case fp::ButtonStyle::IconAndCaption: return Qt::ToolButtonTextBesideIcon;
    case fp::ButtonStyle::Icon:
    case fp::ButtonStyle::Automatic: break;
    }
    return hasPicture ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly;
}

QString qtext(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

BarView::BarView(QMainWindow& window, std::shared_ptr<HostCommandBars> bars)
    : QObject(&window), window_(window), bars_(std::move(bars))
{
    // Rendered at the latest as the window is first shown, so that it is laid out with its bars.
    window_.installEventFilter(this);
    modelChanged_ = bars_->notifier()->changed.connect([this] { scheduleRender(); });
    checkChanged_ = bars_->notifier()->checkChanged.connect([this](const HostButton& button) { showCheck(button); });
    scheduleRender();
}

// dirty_ says the model is ahead of the widgets, scheduled_ that a timer is already waiting. Three
// changes in a row thus queue one timer and cause one rendering. If flush is called before the
// timer fires, the timer finds dirty_ false and does nothing.
void BarView::scheduleRender()
{
    dirty_ = true;
    if (scheduled_)
        return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        // Reset before flush, so that a change made while rendering can queue a timer of its own.
        scheduled_ = false;
        flush();
    });
}

bool BarView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window_ && event->type() == QEvent::Polish)
        flush();
    return QObject::eventFilter(watched, event);
}

// A check mark changes in place; the whole bars are rendered again only when nothing of them
// is rendered yet or a rendering is due anyway.
void BarView::showCheck(const HostButton& button)
{
    auto found = actions_.find(&button);
    if (dirty_ || found == actions_.end() || !found->second) {
        scheduleRender();
        return;
    }
    // setChecked emits toggled but not triggered, so following the model does not run the button's
    // click handlers.
    found->second->setChecked(button.checked());
}

void BarView::flush()
{
    if (dirty_)
        render();
}

void BarView::render()
{
    // Cleared before the building starts: a change signalled meanwhile sets it again and is
    // rendered later instead of being lost.
    dirty_ = false;
    ++renders_;
    // The entries are QPointers, so a widget that Qt has already destroyed reads as null and is
    // skipped.
    for (auto& old : rendered_)
        if (old) {
            // removeToolBar takes the bar out of the window's layout but does not delete it.
            // deleteLater then waits for the event loop, so a click handler that causes a
            // rendering does not destroy the action whose signal is still running.
            if (auto* toolBar = qobject_cast<QToolBar*>(old.data()))
                window_.removeToolBar(toolBar);
            old->deleteLater();
        }
    rendered_.clear();
    // Emptied before the rebuild, so that a button no longer in the model has no action
    // afterwards.
    actions_.clear();

    QMenuBar* menuBar = window_.menuBar();
    menuBar->clear();
    for (auto& control : bars_->menuBar()->controls()->all()) {
        if (auto popup = std::dynamic_pointer_cast<HostPopup>(control)) {
            auto* menu = new QMenu(qtext(popup->Caption()), menuBar);
            menu->setToolTipsVisible(true);
            fillMenu(*menu, *popup->bar());
            menuBar->addMenu(menu);
            rendered_.emplace_back(menu);
        } else if (auto button = std::dynamic_pointer_cast<HostButton>(control)) {
            menuBar->addAction(makeButtonAction(button, menuBar, true));
        }
    }
    for (auto& bar : bars_->bars()) {
        if (bar->isMenuBar())
            continue;
        auto* toolBar = new QToolBar(qtext(bar->Name()), &window_);
        // The object name lets findChild reach the bar. Until the deferred deletion has run, the
        // previous tool bar of the same name is still a child of the window.
        toolBar->setObjectName(qtext(bar->Name()));
        fillToolBar(*toolBar, *bar);
        window_.addToolBar(toolBar);
        // A hidden bar is built in full too, so its buttons have actions and can be found with
        // actionOf.
        toolBar->setVisible(bar->Visible());
        rendered_.emplace_back(toolBar);
    }
}

void BarView::fillMenu(QMenu& menu, const HostBar& bar)
{
    // Local to one call, so a group name joins buttons of the same menu only; a submenu using the
    // same name gets its own group.
    std::map<std::string, QActionGroup*> groups;
    for (auto& control : bar.controls()->all()) {
        // Asking whether the menu is empty keeps a separator from standing first. The same holds
        // for tool bars.
        if (control->BeginGroup() && !menu.isEmpty())
            menu.addSeparator();
        if (auto popup = std::dynamic_pointer_cast<HostPopup>(control)) {
            auto* sub = menu.addMenu(qtext(popup->Caption()));
            sub->setToolTipsVisible(true);
            sub->menuAction()->setToolTip(qtext(popup->TooltipText()));
            fillMenu(*sub, *popup->bar());
        } else if (auto button = std::dynamic_pointer_cast<HostButton>(control)) {
            QAction* action = makeButtonAction(button, &menu, true);
            menu.addAction(action);
            if (button->checkable() && !button->exclusiveGroup().empty()) {
                // The first button of a name finds a null entry and creates the group; later ones
                // join it. The menu owns the group and takes it along when deleted.
                auto& group = groups[button->exclusiveGroup()];
                if (!group)
                    group = new QActionGroup(&menu);
                group->addAction(action);
            }
        }
    }
}

// The owner deletes the action, while actions_ merely observes it. A button rendered in two places
// is entered twice under the same key, so the later action is the one found.
QAction* BarView::makeButtonAction(const std::shared_ptr<HostButton>& button, QObject* owner, bool inMenu)
{
    auto* action = new QAction(qtext(button->Caption()), owner);
    // With no tool tip set, QAction offers one made from its text.
    if (!button->TooltipText().empty())
        action->setToolTip(qtext(button->TooltipText()));
    action->setIcon(iconOf(*button));
    action->setIconVisibleInMenu(inMenu && button->Style() != fp::ButtonStyle::Caption);
    action->setCheckable(button->checkable());
    action->setChecked(button->checked());
    if (auto keys = shortcuts_.find(button.get()); keys != shortcuts_.end())
        action->setShortcuts(keys->second);
    // The action may outlive its button until the next rendering; a weak pointer neither keeps the
    // button alive nor dangles.
    std::weak_ptr<HostButton> weak = button;
    connect(action, &QAction::triggered, this, [this, weak] { triggered(weak); });
    actions_[button.get()] = action;
    return action;
}

void BarView::fillToolBar(QToolBar& toolBar, const HostBar& bar)
{
    for (auto& control : bar.controls()->all()) {
        if (control->BeginGroup() && !toolBar.actions().isEmpty())
            toolBar.addSeparator();
        if (auto popup = std::dynamic_pointer_cast<HostPopup>(control)) {
            auto* menu = new QMenu(qtext(popup->Caption()), &toolBar);
            fillMenu(*menu, *popup->bar());
            auto* tool = new QToolButton(&toolBar);
            tool->setText(qtext(popup->Caption()));
            tool->setToolTip(qtext(popup->TooltipText()));
            tool->setMenu(menu);
            // InstantPopup opens the menu on a plain press, as the tool button has no action of
            // its own.
            tool->setPopupMode(QToolButton::InstantPopup);
            toolBar.addWidget(tool);
        } else if (auto button = std::dynamic_pointer_cast<HostButton>(control)) {
            QAction* action = makeButtonAction(button, &toolBar, false);
            toolBar.addAction(action);
            // The tool button exists only once the action has been added to the bar, so the style
            // is set afterwards.
            if (auto* tool = qobject_cast<QToolButton*>(toolBar.widgetForAction(action)))
                tool->setToolButtonStyle(toolButtonStyle(*button));
        }
    }
}

void BarView::triggered(const std::weak_ptr<HostButton>& weak)
{
    // The locked pointer keeps the button alive through the click, even if a handler removes it
    // from its bar.
    auto button = weak.lock();
    if (!button)
        return;
    lastError_.clear();
    // Caught here because Qt does not support exceptions passing through its signal delivery.
    try {
        button->click();
    } catch (const std::exception& e) {
        lastError_ = e.what();
        emit clickFailed(QString::fromStdString(lastError_));
    }
}

// Flushes first so that the action belongs to the current model. trigger runs the connected lambda
// before it returns, so lastError_ is already set; a button without an action is clicked directly.
// A failure emits clickFailed on this way too.
std::string BarView::click(const std::shared_ptr<HostButton>& button)
{
    flush();
    lastError_.clear();
    if (QAction* action = actionOf(button))
        action->trigger();
    else
        triggered(button);
    return lastError_;
}

// Stored rather than set on the action, because a rendering replaces the action; makeButtonAction
// applies the keys each time.
void BarView::setShortcuts(const std::shared_ptr<HostButton>& button, QList<QKeySequence> keys)
{
    shortcuts_[button.get()] = std::move(keys);
    scheduleRender();
}

// The pointer should not be kept past the next rendering, which replaces the action.
QAction* BarView::actionOf(const std::shared_ptr<HostButton>& button) const
{
    auto found = actions_.find(button.get());
    return found == actions_.end() ? nullptr : found->second.data();
}

} // namespace fphost
