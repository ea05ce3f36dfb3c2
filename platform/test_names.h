#pragma once
// Test support: a table case's description made fit for a parameterized test's name.
#include <cctype>
#include <string>

namespace fp::testing {

// Every character that a test name cannot hold becomes '_'.
inline std::string testNameOf(std::string description)
{
    for (auto& ch : description)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return description;
}

} // namespace fp::testing
