// fphost: the web-authoring host.
//   fphost [WEB_FOLDER | WEB_ADDRESS]
//   fphost --register MODULE | --unregister MODULE
//   fphost --automation [--host-version TEXT]
//   fphost --help | --version
#include "host/addins/addin_loader.h"
#include "host/addins/application.h"
#include "host/automation/automation.h"
#include "host/window/crash_recovery.h"
#include "host/window/failure_report.h"
#include "host/window/main_window.h"
#include "host/preview/page_preview.h"
#include "host/stop_signals.h"
#include "host/webs/web_disk.h"
#include "host/webs/web_server.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/services.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

// Goes alone to standard error on a bad command line, and to standard output ahead of kHelp for
// --help.
constexpr const char* kUsage =
    "usage: fphost [WEB_FOLDER | WEB_ADDRESS]\n"
    "       fphost --register MODULE | --unregister MODULE\n"
    "       fphost --automation [--host-version TEXT]\n"
    "       fphost --help | --version\n";
constexpr const char* kHelp =
    "fphost, the web-authoring host: opens a folder (or a WebDAV address) as a web and edits its pages,\n"
    "with the add-ins registered for the current user.\n"
    "\n"
    "  WEB_FOLDER, WEB_ADDRESS  the web to open, with its home page\n"
    "  --register MODULE        registers an add-in module for the current user (a bare file name\n"
    "                           is a module in the current folder)\n"
    "  --unregister MODULE      removes it again\n"
    "  --automation             reads JSON requests on standard input, one a line, and writes one\n"
    "                           reply a line (see the host's README)\n"
    "  --host-version TEXT      the version the application object reports (automation)\n"
    "  --help                   shows this text\n"
    "  --version                shows the version\n";

// The defaults describe a plain run with no arguments. Options that exclude each other may all be
// set here; main settles it by its order of checks: help, version, register, unregister, then the
// window.
struct Options {
    bool help = false;
    bool version = false;
    std::optional<std::string> registerModule;
    std::optional<std::string> unregisterModule;
    bool automation = false;
    std::string hostVersion = fphost::kDefaultVersion;
    std::optional<std::string> webFolder;
};

// Reads the arguments in one pass; nullopt stands for a usage error. An option that lacks its
// value falls through the whole chain to that error: for "--register" as the last argument
// hasValue is false, and its leading dash keeps it from being taken as the web. An empty argument
// or a second web ends there too.
std::optional<Options> parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The value is taken as it stands, even with a leading dash: "--register --help" names a
        // module "--help". A repeated option keeps its last value.
        const bool hasValue = i + 1 < argc;
        if (arg == "--register" && hasValue)
            options.registerModule = argv[++i];
        else if (arg == "--unregister" && hasValue)
            options.unregisterModule = argv[++i];
        else if (arg == "--automation")
            options.automation = true;
        else if (arg == "--host-version" && hasValue)
            options.hostVersion = argv[++i];
        else if (arg == "--help")
            options.help = true;
        else if (arg == "--version")
            options.version = true;
        else if (!arg.empty() && arg[0] != '-' && !options.webFolder)
            options.webFolder = arg;
        else
            return std::nullopt;
    }
    return options;
}

// Turns the outcome into an exit status: 0 when done, 1 with the reason on standard error when
// registerModule throws.
int registerOnly(const std::string& module, bool unregister)
{
    try {
        fphost::registerModule(module, unregister);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "fphost: " << e.what() << '\n';
        return 1;
    }
}

// Reads the loader's records after loadAtStartup has run and joins those with an error into one
// line, such as "A.One: no file; B.Two: bad entry". With no errors the status is left untouched.
void reportAddinFailures(const fphost::AddinLoader& loader, fphost::MainWindow& window)
{
    std::string failures;
    for (auto& record : loader.records())
        if (!record.error.empty())
            failures += (failures.empty() ? "" : "; ") + record.progId + ": " + record.error;
    if (!failures.empty()) {
        window.showStatus("Add-in failed: " + failures);
        std::cerr << "fphost: add-in failed: " << failures << '\n';
    }
}

} // namespace

int main(int argc, char** argv)
{
    const auto options = parseOptions(argc, argv);
    // Status 2 tells a wrong command line from a registration that failed, which gives 1.
    if (!options) {
        std::cerr << kUsage;
        return 2;
    }
    if (options->help) {
        std::cout << kUsage << '\n' << kHelp;
        return 0;
    }
    if (options->version) {
        std::cout << "fphost " << fphost::kDefaultVersion << '\n';
        return 0;
    }
    // Both registration branches return before QApplication is built, so no window or event loop
    // is involved.
    if (options->registerModule)
        return registerOnly(*options->registerModule, false);
    if (options->unregisterModule)
        return registerOnly(*options->unregisterModule, true);

    // In automation mode the replies own standard output; anything else printed there goes
    // to standard error instead.
    int replyFd = -1;
    if (options->automation) {
        // The duplicate has to be taken first: once descriptor 1 points to standard error, replyFd
        // is the only way left to the original output.
        replyFd = ::dup(STDOUT_FILENO);
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        // A driver that went away must not end the host before its add-ins are disconnected.
        std::signal(SIGPIPE, SIG_IGN);
        fp::useAutomationServices();
    }

    fphost::preparePreviewEngine();
    QApplication qapp(argc, argv);
    // The event loop is ended by the window's closed signal, connected below, and not by Qt
    // noticing that the last window is gone.
    QApplication::setQuitOnLastWindowClosed(false);
    fphost::StopSignals stopSignals;
    auto bars = std::make_shared<fphost::HostCommandBars>();
    auto app = std::make_shared<fphost::HostApplication>(options->hostVersion, bars);
    // Declared outside the block so that it survives it: the loader, the recovery and the window
    // are destroyed at the block's end, in that order, while qapp still exists.
    int status = 0;
    {
        fphost::MainWindow window(app);
        // Queued, because quit() does nothing before exec() runs. A window closed while the web is
        // still being opened leaves the quit waiting in the event queue, and the loop ends as soon
        // as it starts.
        QObject::connect(&window, &fphost::MainWindow::closed, &qapp, &QCoreApplication::quit, Qt::QueuedConnection);
        // As File > Exit: the unsaved page is asked about (in automation it takes the default
        // answer and is saved), and the add-ins are disconnected below.
        QObject::connect(&stopSignals, &fphost::StopSignals::stopRequested, &window, &QWidget::close);
        // Stays null outside automation mode; the choice of who starts the recovery offer depends
        // on it.
        fphost::AutomationServer* automation = nullptr;
        if (options->automation)
            automation = new fphost::AutomationServer(window, STDIN_FILENO, replyFd);
        fphost::CrashRecovery recovery(window);

        // Empty if the registry or the loader's construction throws, and the host then goes on
        // without add-ins. If only loadAtStartup throws, the loader is already in place, so it is
        // still handed to the automation server and still shut down at the end.
        std::optional<fphost::AddinLoader> loader;
        try {
            loader.emplace(fp::Registry::user(), app);
            loader->loadAtStartup();
            reportAddinFailures(*loader, window);
        } catch (const std::exception& e) {
            window.showStatus(std::string("Add-ins not loaded: ") + e.what());
            std::cerr << "fphost: add-ins not loaded: " << e.what() << '\n';
        }
        // Shown with what the add-ins added to its bars, so they are rendered and laid out once.
        window.show();
        if (options->webFolder) {
            // The location is worked out inside the lambda as well, since current_path() can
            // throw.
            fphost::reportingFailures([&] {
                // As any program run from a shell reads it: a relative folder is in the current one.
                const std::string web = fphost::locationAsMeant(*options->webFolder, QDir::homePath().toStdString(),
                                                                std::filesystem::current_path());
                window.openWebWithHomePage(web);
            });
        }
        // The pages a host that died left are offered once the window is up.
        const auto offerRecovery = [&recovery] { recovery.offerOrphans(); };
        // The automation server is handed the offer along with the loader, or null when there is
        // none. Otherwise a zero timer runs it on the first turns of the event loop. The lambda
        // holds recovery by reference, which is valid until this block ends.
        if (automation)
            automation->start(loader ? &*loader : nullptr, offerRecovery);
        else
            QTimer::singleShot(0, &window, offerRecovery);
        status = qapp.exec();
        // Comes after the loop has ended but inside the block, so the add-ins are disconnected
        // while the window and the application object still exist.
        if (loader)
            loader->shutdown();
    }
    return status;
}
