#pragma once
// The small COM-style contract between the host and an add-in module: class identifiers,
// reference-counted objects with an interface query, a class factory, the module's entry
// points and the five connection events.
#include "platform/objectmodel.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fp {

using HResult = std::int32_t;
constexpr HResult S_OK = 0;
constexpr HResult S_FALSE = 1;
constexpr HResult E_FAIL = static_cast<HResult>(0x80004005u);
constexpr HResult E_NOINTERFACE = static_cast<HResult>(0x80004002u);
constexpr HResult E_POINTER = static_cast<HResult>(0x80004003u);
constexpr HResult CLASS_E_CLASSNOTAVAILABLE = static_cast<HResult>(0x80040111u);
constexpr HResult CLASS_E_NOAGGREGATION = static_cast<HResult>(0x80040110u);
constexpr HResult SELFREG_E_CLASS = static_cast<HResult>(0x80040201u);

// A class or interface identifier, written "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
struct Guid {
    std::array<std::uint8_t, 16> bytes{};

    // Parses the braced form (either letter case); nullopt when malformed.
    static std::optional<Guid> parse(const std::string& text);
    // The braced form in upper case.
    std::string toString() const;
    bool operator==(const Guid&) const = default;
};

// Reference-counted object with an interface query.
class IUnknown {
public:
    virtual HResult QueryInterface(const Guid& iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
public:
    virtual HResult CreateInstance(IUnknown* outer, const Guid& iid, void** object) = 0;
    virtual HResult LockServer(bool lock) = 0;
};

enum class ConnectMode { AfterStartup = 0, Startup = 1, External = 2, CommandLine = 3 };
enum class DisconnectMode { HostShutdown = 0, UserClosed = 1 };

// The add-in instance object the host hands to OnConnection as AddInInst.
struct AddInInstance {
    std::string ProgId;
    std::string Description;
};

using Custom = std::vector<std::string>;

// The five connection events. A handler raises fp::Error to report a failure to the host.
class IDTExtensibility2 : public IUnknown {
public:
    virtual void OnConnection(std::shared_ptr<Object> application, ConnectMode mode,
                              const AddInInstance& addInInst, Custom& custom) = 0;
    virtual void OnDisconnection(DisconnectMode mode, Custom& custom) = 0;
    virtual void OnAddInsUpdate(Custom& custom) = 0;
    virtual void OnStartupComplete(Custom& custom) = 0;
    virtual void OnBeginShutdown(Custom& custom) = 0;
};

// Well-known interface identifiers.
extern const Guid IID_IUnknown;
extern const Guid IID_IClassFactory;
extern const Guid IID_IDTExtensibility2;

// A base that implements reference counting and QueryInterface for IUnknown plus the
// interfaces the object names in queryOwn().
template <typename Interface>
class RefCounted : public Interface {
public:
    std::uint32_t AddRef() override { return ++refs_; }
    std::uint32_t Release() override
    {
        const auto left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    HResult QueryInterface(const Guid& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid == IID_IUnknown || provides(iid)) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }

protected:
    virtual bool provides(const Guid& iid) const = 0;

private:
    std::atomic<std::uint32_t> refs_{1};
};

// Owning pointer for an IUnknown-derived object: releases on destruction.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    explicit ComPtr(T* adopted) : p_(adopted) {}
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ComPtr(ComPtr&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        if (this != &other) {
            reset();
            p_ = other.p_;
            other.p_ = nullptr;
        }
        return *this;
    }
    ~ComPtr() { reset(); }
    void reset()
    {
        if (p_)
            p_->Release();
        p_ = nullptr;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void** out()
    {
        reset();
        return reinterpret_cast<void**>(&p_);
    }

private:
    T* p_ = nullptr;
};

// The module's entry points, exported with C linkage under these names.
extern "C" {
using DllRegisterServerFn = HResult (*)();
using DllUnregisterServerFn = HResult (*)();
using DllGetClassObjectFn = HResult (*)(const Guid* clsid, const Guid* iid, void** object);
using DllCanUnloadNowFn = HResult (*)();
}

} // namespace fp
