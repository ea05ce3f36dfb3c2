// Shows a main window, says so on standard output once the event loop runs, and ends.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1000, 700);
    window.show();
    QTimer::singleShot(0, &app, [&app] {
        std::puts("shown");
        std::fflush(stdout);
        app.quit();
    });
    return app.exec();
}
