/*
 * Loads shared modules on demand through the dynamic loader, and finds the folder the platform
 * library was itself loaded from. Failures are raised as fp::Error, for loading with the loader's
 * own text.
 */
#include "platform/module_loader.h"

#include "platform/errors.h"

#include <dlfcn.h>

namespace fp {

namespace {

constexpr const char* kNotLoaded = "The module ";
constexpr const char* kNotLoadedEnd = " could not be loaded: ";

std::string lastLoadError()
{
    // dlerror clears its message once read and may return null, so it is asked once for each
    // failure.
    const char* said = ::dlerror();
    return said ? said : "";
}

} // namespace

std::string platformLibraryFolder()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&platformLibraryFolder), &info) == 0 || !info.dli_fname)
        throw Error("The platform library's folder cannot be found.");
    const std::string library = info.dli_fname;
    return library.substr(0, library.rfind('/'));
}

void* moduleEntry(const std::string& path, const char* symbol)
{
    // RTLD_NOW resolves the module's functions here, so a missing one fails with a message and not
    // in a later call. The handle is not closed, which keeps returned entry points valid; loading
    // the same path again gives the same module.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        throw Error(kNotLoaded + path + kNotLoadedEnd + lastLoadError());
    void* entry = ::dlsym(module, symbol);
    if (!entry)
        throw Error(kNotLoaded + path + kNotLoadedEnd + lastLoadError());
    return entry;
}

} // namespace fp
