// Shows a main window and, once the event loop runs, answers each request line on standard
// input as the host answers its first one (a JSON reply on a line of its own); ends with its
// input. With --text the window also has a menu bar and a status line, so its first paint lays
// out text as any real main window's does.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QSocketNotifier>
#include <QStatusBar>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kReply = "{\"ok\": true, \"addins\": []}\n";

// Reads what standard input holds now; false at its end.
bool answerWholeLines(std::string& pending)
{
    char buffer[4096];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0)
        return false;
    pending.append(buffer, static_cast<std::size_t>(got));
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        pending.erase(0, end + 1);
        std::fputs(kReply, stdout);
        std::fflush(stdout);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1000, 700);
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
        window.menuBar()->addMenu("&File")->addAction("E&xit");
        window.statusBar()->showMessage("Ready");
    }
    window.show();
    std::string pending;
    QSocketNotifier requests(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&requests, &QSocketNotifier::activated, &app, [&] {
        if (!answerWholeLines(pending))
            app.quit();
    });
    return app.exec();
}
