/*
 * Checks when the registry stops counting a form as existing, using a probe form registered here.
 * Unloading empties the form's slot at once, but the object lives until its deferred deletion
 * runs.
 */
#include "addin_runtime/form_registry.h"

#include "platform/qt_test_app.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <gtest/gtest.h>

namespace tolvari {
namespace {

class frmRegistryProbe : public AddinForm {
public:
    frmRegistryProbe() : AddinForm("frmRegistryProbe") {}
};

TOLVARI_REGISTER_FORM(frmRegistryProbe)

void runDeferredDeletes()
{
    // These tests run no event loop, so the events posted by deleteLater are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class FormRegistryTest : public ::testing::Test, fp::testing::ApplicationRunning {
protected:
    // The registry is static, so an instance left over would otherwise reach the next test.
    void TearDown() override { destroyAllForms(); }
};

TEST_F(FormRegistryTest, AnUnloadedFormKeepsTheModuleInUseUntilItIsDestroyed)
{
    // A QPointer turns null when its object is destroyed, which makes the moment of deletion
    // visible.
    QPointer<AddinForm> unloaded = &form("frmRegistryProbe");
    unloadForm("frmRegistryProbe");
    EXPECT_EQ(existingForm("frmRegistryProbe"), nullptr);
    EXPECT_TRUE(unloaded);
    EXPECT_TRUE(anyFormExists());

    runDeferredDeletes();
    EXPECT_FALSE(unloaded);
    EXPECT_FALSE(anyFormExists());
}

TEST_F(FormRegistryTest, DestroyingAllFormsTakesTheLiveAndTheUnloadedOnes)
{
    QPointer<AddinForm> unloaded = &form("frmRegistryProbe");
    unloadForm("frmRegistryProbe");
    QPointer<AddinForm> live = &form("frmRegistryProbe");
    ASSERT_NE(unloaded, live);

    destroyAllForms();
    EXPECT_FALSE(unloaded);
    EXPECT_FALSE(live);
    EXPECT_FALSE(anyFormExists());
}

} // namespace
} // namespace tolvari
