// The module's in-process server entry points. They carry no add-in logic: registration,
// the class factory for AddInDesigner1, and whether the module may be unloaded.
#include "addin/AddInDesigner1.h"
#include "addin/registration.h"
#include "addin_runtime/form_registry.h"
#include "platform/com.h"
#include "platform/install.h"
#include "platform/registry.h"

#include <atomic>
#include <new>

namespace tolvari {

namespace {

std::atomic<int> liveFactories{0};
std::atomic<int> serverLocks{0};

const fp::Guid& addinClassId()
{
    static const fp::Guid id = *fp::Guid::parse(kClassId);
    return id;
}

class AddInFactory : public fp::RefCounted<fp::IClassFactory> {
public:
    AddInFactory() { ++liveFactories; }
    ~AddInFactory() override { --liveFactories; }

    fp::HResult CreateInstance(fp::IUnknown* outer, const fp::Guid& iid, void** object) override
    {
        if (!object)
            return fp::E_POINTER;
        *object = nullptr;
        if (outer)
            return fp::CLASS_E_NOAGGREGATION;
        try {
            fp::ComPtr<AddInDesigner1> instance(new AddInDesigner1());
            return instance->QueryInterface(iid, object);
        } catch (...) {
            return fp::E_FAIL;
        }
    }

    fp::HResult LockServer(bool lock) override
    {
        serverLocks += lock ? 1 : -1;
        return fp::S_OK;
    }

protected:
    bool provides(const fp::Guid& iid) const override { return iid == fp::IID_IClassFactory; }
};

std::string thisModulePath()
{
    return fp::modulePathOf(reinterpret_cast<const void*>(&thisModulePath));
}

} // namespace

} // namespace tolvari

#define TOLVARI_EXPORT __attribute__((visibility("default")))

// No exception of any kind may leave an entry point: the host sees only the result code.

extern "C" {

TOLVARI_EXPORT fp::HResult DllRegisterServer()
{
    try {
        tolvari::RegisterServer(fp::Registry::user(), tolvari::thisModulePath());
        return fp::S_OK;
    } catch (...) {
        return fp::SELFREG_E_CLASS;
    }
}

TOLVARI_EXPORT fp::HResult DllUnregisterServer()
{
    try {
        tolvari::UnregisterServer(fp::Registry::user());
        return fp::S_OK;
    } catch (...) {
        return fp::SELFREG_E_CLASS;
    }
}

TOLVARI_EXPORT fp::HResult DllGetClassObject(const fp::Guid* clsid, const fp::Guid* iid,
                                             void** object)
{
    if (!clsid || !iid || !object)
        return fp::E_POINTER;
    *object = nullptr;
    if (!(*clsid == tolvari::addinClassId()))
        return fp::CLASS_E_CLASSNOTAVAILABLE;
    try {
        fp::ComPtr<tolvari::AddInFactory> factory(new tolvari::AddInFactory());
        return factory->QueryInterface(*iid, object);
    } catch (...) {
        return fp::E_FAIL;
    }
}

TOLVARI_EXPORT fp::HResult DllCanUnloadNow()
{
    // Forms are the module's objects too: unloading under a living widget would crash.
    try {
        const bool inUse = tolvari::AddInDesigner1::liveInstances() > 0 ||
                           tolvari::liveFactories > 0 || tolvari::serverLocks > 0 ||
                           tolvari::anyFormExists();
        return inUse ? fp::S_FALSE : fp::S_OK;
    } catch (...) {
        return fp::S_FALSE;
    }
}

} // extern "C"
