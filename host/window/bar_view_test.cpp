/*
 * Runs BarView over a real command-bar model and a main window that is not shown. The tests change
 * the model, let the view catch up by flush or by running the event loop, and compare the
 * resulting Qt actions, menus and tool bars with what the model says. The last test goes the other
 * way and triggers actions to reach the model's click handlers.
 */
#include "host/window/bar_view.h"

#include "platform/qt_test_app.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <gtest/gtest.h>

namespace fphost {
namespace {

// The order of the members matters: app_ comes first because a QMainWindow needs a running
// application, and it is destroyed last. view_ is a raw pointer because the window, as its QObject
// parent, deletes it.
class BarViewTest : public ::testing::Test {
protected:
    // Add returns the interface type; the cast relies on the model creating HostButton objects for
    // ControlType::Button.
    std::shared_ptr<HostButton> addButton(fp::CommandBar& bar, const std::string& caption)
    {
        auto button = std::static_pointer_cast<HostButton>(bar.Controls()->Add(fp::ControlType::Button));
        button->setCaption(caption);
        return button;
    }
    // Compares the raw text, so the title must include its '&'. Gives nullptr when no title
    // matches.
    QMenu* menuTitled(const QString& title)
    {
        for (auto* action : window_.menuBar()->actions())
            if (action->text() == title)
                return action->menu();
        return nullptr;
    }

    fp::testing::ApplicationRunning app_;
    std::shared_ptr<HostCommandBars> bars_ = std::make_shared<HostCommandBars>();
    QMainWindow window_;
    BarView* view_ = new BarView(window_, bars_);
};

TEST_F(BarViewTest, PopupsBecomeMenusWithTheirItemsGroupsAndTooltips)
{
    auto popup = std::static_pointer_cast<HostPopup>(bars_->menuBar()->controls()->Add(fp::ControlType::Popup));
    popup->setCaption("&Shop");
    auto cart = addButton(*popup->CommandBar(), "&Cart");
    cart->setTooltipText("Open the cart");
    cart->setStyle(fp::ButtonStyle::Caption);
    auto help = addButton(*popup->CommandBar(), "&Help");
    help->setBeginGroup(true);
    view_->flush();

    QStringList titles;
    for (auto* action : window_.menuBar()->actions())
        titles << action->text();
    // The test adds only the Shop popup; the other menus come with the model, which places a new
    // popup ahead of Help.
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "&Tools", "&Shop", "&Help"}));
    QMenu* shop = menuTitled("&Shop");
    ASSERT_TRUE(shop);
    const auto items = shop->actions();
    // Two buttons and the separator that BeginGroup puts before the second make three actions.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), "&Cart");
    EXPECT_EQ(items[0]->toolTip(), "Open the cart");
    // The Caption style suppresses the icon in a menu.
    EXPECT_FALSE(items[0]->isIconVisibleInMenu());
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), "&Help");
}

TEST_F(BarViewTest, ABurstOfChangesIsRenderedOnceAndACheckMarkChangesInPlace)
{
    // Uses up the rendering due since construction, so the count starts from a settled state. The
    // constructor's timer is still waiting and will serve the changes that follow.
    view_->flush();
    const int rendered = view_->renders();
    auto button = addButton(*bars_->hostMenu(kViewMenu)->CommandBar(), "&Ruler");
    button->setCheckable(true);
    button->setTooltipText("Show the ruler");
    // Runs the queued timer instead of calling flush, since the merging of several changes into
    // one rendering is what is tested.
    QCoreApplication::processEvents();
    EXPECT_EQ(view_->renders(), rendered + 1);
    QAction* ruler = view_->actionOf(button);
    ASSERT_TRUE(ruler);

    button->setChecked(true);
    EXPECT_TRUE(ruler->isChecked()) << "seen at once, with no rendering due";
    QCoreApplication::processEvents();
    EXPECT_EQ(view_->renders(), rendered + 1);
    // The same pointer proves that the action was updated and not replaced.
    EXPECT_EQ(view_->actionOf(button), ruler);
}

TEST_F(BarViewTest, CheckableButtonsOfAGroupAreOneExclusiveChoiceThatFollowsTheModel)
{
    auto popup = bars_->hostMenu(kViewMenu);
    auto first = std::static_pointer_cast<HostButton>(addButton(*popup->CommandBar(), "&One"));
    auto second = std::static_pointer_cast<HostButton>(addButton(*popup->CommandBar(), "&Two"));
    // Both buttons sit in the same menu under the same group name, which is what makes them share
    // one QActionGroup.
    for (auto& button : {first, second}) {
        button->setCheckable(true);
        button->setExclusiveGroup("g");
    }
    first->setChecked(true);
    view_->flush();
    QAction* one = view_->actionOf(first);
    QAction* two = view_->actionOf(second);
    ASSERT_TRUE(one && two);
    EXPECT_TRUE(one->isCheckable() && one->isChecked());
    EXPECT_FALSE(two->isChecked());
    ASSERT_TRUE(one->actionGroup());
    EXPECT_EQ(one->actionGroup(), two->actionGroup());
    EXPECT_TRUE(one->actionGroup()->isExclusive());

    // The test moves the mark in the model itself, clearing one button and setting the other,
    // rather than relying on Qt's group to do it.
    first->setChecked(false);
    second->setChecked(true);
    view_->flush();
    // Looked up again because a flush may rebuild the actions and leave the earlier pointers
    // stale.
    EXPECT_FALSE(view_->actionOf(first)->isChecked());
    EXPECT_TRUE(view_->actionOf(second)->isChecked());
}

TEST_F(BarViewTest, BarsBecomeToolBarsThatFollowTheModel)
{
    auto bar = bars_->Add(std::string("Tools"));
    addButton(*bar, "Cart");
    view_->flush();
    auto* toolBar = window_.findChild<QToolBar*>("Tools");
    ASSERT_TRUE(toolBar);
    // The window is not shown, so isVisible would be false for any tool bar; isHidden tells
    // whether the bar itself is hidden.
    EXPECT_TRUE(toolBar->isHidden());
    bar->setVisible(true);
    addButton(*bar, "Search");
    view_->flush();
    // Rebuilding leaves the old tool bar to deleteLater, still a child of the window under the
    // same name. Delivering the deferred deletions now keeps findChild from returning it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    toolBar = window_.findChild<QToolBar*>("Tools");
    ASSERT_TRUE(toolBar);
    EXPECT_FALSE(toolBar->isHidden());
    QStringList captions;
    for (auto* action : toolBar->actions())
        captions << action->text();
    EXPECT_EQ(captions, (QStringList{"Cart", "Search"}));
}

TEST_F(BarViewTest, TriggeringTheRenderedActionRaisesClickAndReportsAFailingHandler)
{
    auto bar = bars_->Add(std::string("Tools"));
    auto button = addButton(*bar, "Go");
    int clicks = 0;
    auto counting = button->connectClick([&](std::shared_ptr<fp::CommandBarButton>, bool&) { ++clicks; });
    view_->flush();
    QAction* action = view_->actionOf(button);
    ASSERT_TRUE(action);
    // Triggers the action directly, as a user's click does; the next click goes through
    // BarView::click, which brings the count to 2.
    action->trigger();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(view_->click(button), "");
    EXPECT_EQ(clicks, 2);
    auto failing = button->connectClick([](std::shared_ptr<fp::CommandBarButton>, bool&) {
        throw std::runtime_error("handler broke");
    });
    EXPECT_EQ(view_->click(button), "handler broke");
    // The counting handler ran on the failing click as well, before the other one threw.
    EXPECT_EQ(clicks, 3);
}

} // namespace
} // namespace fphost
