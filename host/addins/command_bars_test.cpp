/*
 * Exercises the command-bar model through the interfaces add-ins use, reaching for the host's own
 * types where a test needs to click or to look inside. Each test builds a fresh HostCommandBars,
 * so its bars, names and change counts start from the same state.
 */
#include "host/addins/command_bars.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

namespace fphost {
namespace {

// Lists a bar's captions in display order, so one comparison checks both which controls exist and
// where they stand.
std::vector<std::string> captions(const HostBar& bar)
{
    std::vector<std::string> all;
    for (auto& control : bar.controls()->all())
        all.push_back(control->Caption());
    return all;
}

TEST(CommandBars, TheMenuBarStartsWithTheHostsMenus)
{
    HostCommandBars bars;
    // The cast relies on ActiveMenuBar handing out the HostBar that the model itself keeps.
    auto menuBar = std::static_pointer_cast<HostBar>(bars.ActiveMenuBar());
    EXPECT_EQ(captions(*menuBar), (std::vector<std::string>{"&File", "&Edit", "&View", "&Tools", "&Help"}));
    EXPECT_EQ(bars.Item(kMenuBarName), menuBar);
    EXPECT_TRUE(menuBar->Visible());
}

TEST(CommandBars, BarsAreAddedAndFoundByName)
{
    HostCommandBars bars;
    auto bar = bars.Add(std::string("Tools"), {}, {}, true);
    EXPECT_EQ(bar->Name(), "Tools");
    EXPECT_TRUE(bar->Temporary());
    EXPECT_FALSE(bar->Visible());
    EXPECT_EQ(bars.Item("Tools"), bar);
    EXPECT_THROW(bars.Item("Missing"), fp::HostError);
    EXPECT_THROW(bars.Add(std::string("Tools")), fp::HostError);
    EXPECT_EQ(bars.Add()->Name(), "Custom 1");
    // The three are the menu bar, "Tools" and "Custom 1"; the refused second "Tools" left nothing
    // behind.
    EXPECT_EQ(bars.Items().size(), 3u);
}

TEST(CommandBars, ControlsKeepTheirPropertiesAndOrder)
{
    HostCommandBars bars;
    auto controls = bars.ActiveMenuBar()->Controls();
    auto popup = std::dynamic_pointer_cast<fp::CommandBarPopup>(controls->Add(fp::ControlType::Popup, {}, {}, {}, true));
    ASSERT_TRUE(popup);
    popup->setCaption("&Shop");
    // Help stays the last menu; a control given a position goes there.
    EXPECT_EQ(controls->Item(controls->Count() - 2), popup);
    EXPECT_EQ(controls->Item(controls->Count() - 1)->Caption(), kHelpMenu);
    // The menu bar holds six controls here, so the position is 6, the end behind Help. Without a
    // position the popup would have gone before Help.
    auto placed = controls->Add(fp::ControlType::Popup, {}, {}, controls->Count());
    EXPECT_EQ(controls->Item(controls->Count() - 1), placed);
    // Takes the extra popup away again, which leaves Help last and six controls for the checks
    // below.
    placed->Delete();
    auto first = std::dynamic_pointer_cast<fp::CommandBarButton>(popup->CommandBar()->Controls()->Add(fp::ControlType::Button, 1));
    // Position 0 pushes the button added earlier to index 1.
    auto before = std::dynamic_pointer_cast<fp::CommandBarButton>(
        popup->CommandBar()->Controls()->Add(fp::ControlType::Button, 7, {}, std::size_t{0}));
    first->setCaption("&Cart");
    first->setTooltipText("Cart");
    first->setTag("t 1");
    first->setBeginGroup(true);
    first->setOnAction("Cart_Click");
    first->setStyle(fp::ButtonStyle::Caption);
    before->setCaption("&First");
    EXPECT_EQ(popup->CommandBar()->Controls()->Item(0), before);
    EXPECT_EQ(before->Id(), 7);
    EXPECT_EQ(first->Id(), 1);
    // The button sits in a temporary popup but is not temporary itself: the flag is set per
    // control and not inherited.
    EXPECT_FALSE(first->Temporary());
    EXPECT_TRUE(popup->Temporary());
    EXPECT_EQ((std::tuple{first->Caption(), first->TooltipText(), first->Tag(), first->BeginGroup(), first->OnAction(),
                          first->Style()}),
              (std::tuple{std::string("&Cart"), std::string("Cart"), std::string("t 1"), true, std::string("Cart_Click"),
                          fp::ButtonStyle::Caption}));
    EXPECT_THROW(controls->Item(99), fp::HostError);
    // The value has no case in the switch of Add, so it is refused and no control is inserted.
    EXPECT_THROW(controls->Add(static_cast<fp::ControlType>(4)), fp::HostError);
    EXPECT_THROW(controls->Add(fp::ControlType::Button, {}, {}, std::size_t{99}), fp::HostError);

    auto menuBar = std::static_pointer_cast<HostBar>(bars.ActiveMenuBar());
    EXPECT_EQ(findControl(*menuBar, {"&Shop", "&Cart"}), first);
    // The popup matches but nothing inside it does, so the whole path fails instead of giving the
    // popup.
    EXPECT_EQ(findControl(*menuBar, {"&Shop", "&Nothing"}), nullptr);
}

TEST(CommandBars, AClickReachesEveryConnectedSinkUntilItsConnectionEnds)
{
    HostCommandBars bars;
    auto bar = bars.Add(std::string("Tools"));
    auto button = std::static_pointer_cast<HostButton>(bar->Controls()->Add(fp::ControlType::Button));
    int first = 0;
    int second = 0;
    std::shared_ptr<fp::CommandBarButton> given;
    auto one = button->connectClick([&](std::shared_ptr<fp::CommandBarButton> ctrl, bool&) { ++first; given = ctrl; });
    auto two = button->connectClick([&](std::shared_ptr<fp::CommandBarButton>, bool&) { ++second; });
    button->click();
    EXPECT_EQ(given, button);
    // Ends the second sink's connection between the two clicks, which is why the counts come out
    // as 2 and 1.
    two.reset();
    button->click();
    EXPECT_EQ((std::pair{first, second}), (std::pair{2, 1}));
}

TEST(CommandBars, DeleteRemovesAControlOrABar)
{
    HostCommandBars bars;
    auto menuBar = bars.menuBar();
    auto popup = std::static_pointer_cast<HostPopup>(menuBar->controls()->Add(fp::ControlType::Popup));
    popup->setCaption("&Shop");
    popup->bar()->controls()->Add(fp::ControlType::Button);
    popup->Delete();
    EXPECT_EQ(captions(*menuBar), (std::vector<std::string>{"&File", "&Edit", "&View", "&Tools", "&Help"}));
    // The test still holds the popup, and the menu bar's collection still exists, so this failure
    // comes from the search in the collection.
    EXPECT_THROW(popup->Delete(), fp::HostError);

    auto bar = bars.Add(std::string("Tools"));
    bar->Delete();
    EXPECT_THROW(bars.Item("Tools"), fp::HostError);
    EXPECT_THROW(bar->Delete(), fp::HostError);
    // Deleting the bar freed its name for a new one.
    EXPECT_NO_THROW(bars.Add(std::string("Tools")));
    EXPECT_THROW(menuBar->Delete(), fp::HostError);
    // A popup's bar belongs to no list and can go only with its popup.
    EXPECT_THROW(popup->bar()->Delete(), fp::HostError);
}

TEST(CommandBars, EveryChangeIsNotified)
{
    HostCommandBars bars;
    int changes = 0;
    // Connected after construction, so the notifications for the host's own menus are not counted.
    auto connection = bars.notifier()->changed.connect([&] { ++changes; });
    auto bar = bars.Add(std::string("Tools"));
    auto button = std::static_pointer_cast<fp::CommandBarButton>(bar->Controls()->Add(fp::ControlType::Button));
    button->setCaption("Go");
    bar->setVisible(true);
    // One each for the new bar, the new button, the caption and the visibility.
    EXPECT_EQ(changes, 4);
}

} // namespace
} // namespace fphost
