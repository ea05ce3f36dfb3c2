#pragma once
// Modules loaded when first needed, so that a program starts without the libraries they pull in.
#include <string>

namespace fp {

// The folder the platform library is in; the platform's and the host's modules are found from it.
std::string platformLibraryFolder();

// Loads the module at `path` (once; it stays loaded) and gives its entry point `symbol`. Raises
// fp::Error naming the module and what the system said.
void* moduleEntry(const std::string& path, const char* symbol);

} // namespace fp
