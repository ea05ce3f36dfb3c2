#pragma once
// The main() of the add-in's form tests: the forms run outside an installation, in a fresh
// home, with the store's address and the scrambler key from the environment and every
// message box, file dialog and opened address recorded instead of shown.
#include "platform/services.h"
#include "platform/test_home.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tolvari::form_tests {

inline constexpr const char* kTestStoreBase = "http://127.0.0.1:9";
inline constexpr const char* kTestScramblerKey = "k3Y-8chr";

inline int runFormTests(int argc, char** argv)
{
    fp::testing::TempHome home;
    ::setenv("TOLVARI_STORE_BASE", kTestStoreBase, 1);
    ::setenv("TOLVARI_SCRAMBLER_KEY", kTestScramblerKey, 1);
    QApplication app(argc, argv);
    fp::useAutomationServices();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace tolvari::form_tests
