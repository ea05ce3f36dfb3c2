// The built module's entry points, loaded as the host loads them.
#include "platform/com.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// Parsing gives an optional that is dereferenced unchecked, so a malformed literal here is a
// mistake in the test itself. The two identifiers differ only in their last digit, 6 against 7,
// which shows that the whole value is compared.
const fp::Guid kAddinClass = *fp::Guid::parse("{491C0D0C-F258-4B5D-9125-A4E5281E18D6}");
const fp::Guid kOtherClass = *fp::Guid::parse("{491C0D0C-F258-4B5D-9125-A4E5281E18D7}");

// Loads the module once for the whole suite and reaches it only through its exported functions.
// The module's counters therefore carry over from test to test, and each test has to release what
// it creates.
class ModuleEntryTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // RTLD_NOW resolves undefined functions at load, so a missing one fails here and not in
        // the middle of a test.
        handle_ = dlopen(TOLVARIFP_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        getClassObject_ = reinterpret_cast<fp::DllGetClassObjectFn>(dlsym(handle_, "DllGetClassObject"));
        canUnloadNow_ = reinterpret_cast<fp::DllCanUnloadNowFn>(dlsym(handle_, "DllCanUnloadNow"));
        ASSERT_NE(getClassObject_, nullptr);
        ASSERT_NE(canUnloadNow_, nullptr);
    }

    static fp::ComPtr<fp::IClassFactory> factory()
    {
        fp::ComPtr<fp::IClassFactory> factory;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one. On failure the caller gets an empty pointer.
        EXPECT_EQ(getClassObject_(&kAddinClass, &fp::IID_IClassFactory, factory.out()), fp::S_OK);
        return factory;
    }

    static inline void* handle_ = nullptr;
    static inline fp::DllGetClassObjectFn getClassObject_ = nullptr;
    static inline fp::DllCanUnloadNowFn canUnloadNow_ = nullptr;
};

TEST_F(ModuleEntryTest, OffersOnlyItsOwnClass)
{
    // A non-null marker, so the null check below proves that the refused call cleared it.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(getClassObject_(&kOtherClass, &fp::IID_IClassFactory, &object),
              fp::CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    // The class is right, but the factory itself does not provide the add-in's interface; only the
    // instances it creates do.
    EXPECT_EQ(getClassObject_(&kAddinClass, &fp::IID_IDTExtensibility2, &object), fp::E_NOINTERFACE);
    EXPECT_EQ(getClassObject_(&kAddinClass, &fp::IID_IClassFactory, nullptr), fp::E_POINTER);
}

TEST_F(ModuleEntryTest, FactoryMakesConnectableInstances)
{
    auto made = factory();
    ASSERT_TRUE(made);
    fp::ComPtr<fp::IDTExtensibility2> addin;
    EXPECT_EQ(made->CreateInstance(nullptr, fp::IID_IDTExtensibility2, addin.out()), fp::S_OK);
    EXPECT_TRUE(addin);

    fp::ComPtr<fp::IUnknown> unknown;
    EXPECT_EQ(made->CreateInstance(nullptr, fp::IID_IUnknown, unknown.out()), fp::S_OK);

    void* object = reinterpret_cast<void*>(1);
    // A non-null outer object asks for aggregation, which is refused before an instance is
    // created.
    EXPECT_EQ(made->CreateInstance(unknown.get(), fp::IID_IDTExtensibility2, &object),
              fp::CLASS_E_NOAGGREGATION);
    EXPECT_EQ(made->CreateInstance(nullptr, fp::IID_IClassFactory, &object), fp::E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}

TEST_F(ModuleEntryTest, ConnectionRefusesAnObjectThatIsNotTheHostApplication)
{
    fp::ComPtr<fp::IDTExtensibility2> addin;
    ASSERT_EQ(factory()->CreateInstance(nullptr, fp::IID_IDTExtensibility2, addin.out()), fp::S_OK);
    const fp::Custom given{"left alone"};
    fp::Custom custom = given;
    // A plain fp::Object fails the cast to the host application, so the call raises before
    // anything is connected and custom stays as given.
    EXPECT_THROW(addin->OnConnection(std::make_shared<fp::Object>(), fp::ConnectMode::Startup,
                                     fp::AddInInstance{"TolvariFP.AddInDesigner1", ""}, custom),
                 std::exception);
    // The events with nothing to do change nothing, connected or not.
    addin->OnStartupComplete(custom);
    addin->OnAddInsUpdate(custom);
    addin->OnBeginShutdown(custom);
    EXPECT_EQ(custom, given);
}

TEST_F(ModuleEntryTest, MayUnloadOnlyWhenNothingIsAliveOrLocked)
{
    // Also shows that the tests run before this one left nothing alive.
    EXPECT_EQ(canUnloadNow_(), fp::S_OK);
    {
        auto made = factory();
        EXPECT_EQ(canUnloadNow_(), fp::S_FALSE) << "a factory is alive";
        fp::ComPtr<fp::IDTExtensibility2> addin;
        made->CreateInstance(nullptr, fp::IID_IDTExtensibility2, addin.out());
        made->LockServer(true);
        // Leaves no factory, one instance and one lock, so the answer now depends on the last two.
        made.reset();
        EXPECT_EQ(canUnloadNow_(), fp::S_FALSE) << "an instance is alive and the server locked";
        addin.reset();
        EXPECT_EQ(canUnloadNow_(), fp::S_FALSE) << "the server is locked";
        auto again = factory();
        // The lock count belongs to the module and not to a factory, so a second factory can undo
        // the lock taken through the first.
        again->LockServer(false);
    }
    EXPECT_EQ(canUnloadNow_(), fp::S_OK);
}

} // namespace
