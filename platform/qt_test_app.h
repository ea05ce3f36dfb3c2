#pragma once
// Test support: the one QApplication of a test process, made on first use.
#include <QApplication>

namespace fp::testing {

inline QApplication& testApplication()
{
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: widgets of finished tests may outlive any static order.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// A fixture member that makes sure of the application before the members after it.
struct ApplicationRunning {
    ApplicationRunning() { testApplication(); }
};

} // namespace fp::testing
