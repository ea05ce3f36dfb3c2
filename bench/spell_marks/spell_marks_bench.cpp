// The spell check of a 10 MB page with a misspelt word on each of its 100,000 lines, in a shown
// page editor: from the page's opening until every misspelling is underlined, the longest time the
// event loop did not turn (a heartbeat timer's longest gap, against the aim of one frame), and how
// long it took until the last word was underlined.
#include "bench/bench_timing.h"
#include "host/page/page_spelling.h"
#include "host/window/page_editor.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace fphost;

constexpr int kRuns = 5;
constexpr std::size_t kPageBytes = 10 * 1024 * 1024;
constexpr double kFrameMs = 16.0;

// One misspelt word a line.
const std::string kLine = "<p>" + std::string(90, 'x') + "</p>\r\n";
const std::size_t kLines = kPageBytes / kLine.size();

std::string page()
{
    std::string text = "<html><body>\r\n";
    for (std::size_t line = 0; line < kLines; ++line)
        text += kLine;
    return text + "</body></html>\r\n";
}

struct Landing {
    double longestStallMs = 0;
    double allMarkedMs = 0;
};

// Opens the page and runs the event loop until its last misspelling is underlined.
Landing openAndWaitForMarks(PageEditor& editor, const std::string& path, std::size_t lastWord)
{
    Landing landing;
    QElapsedTimer sinceOpen;
    QElapsedTimer sinceBeat;
    QEventLoop loop;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        landing.longestStallMs = std::max(landing.longestStallMs, static_cast<double>(sinceBeat.nsecsElapsed()) / 1e6);
        sinceBeat.start();
        if (editor.editor()->SendScintilla(QsciScintilla::SCI_INDICATORVALUEAT, kSpellingIndicator, lastWord) != 0) {
            landing.allMarkedMs = static_cast<double>(sinceOpen.nsecsElapsed()) / 1e6;
            loop.quit();
        }
    });
    editor.page().open(path, "big.htm");
    sinceOpen.start();
    sinceBeat.start();
    heartbeat.start();
    loop.exec();
    return landing;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("big.htm")).toStdString();
    const std::string text = page();
    std::ofstream(path, std::ios::binary) << text;
    const std::size_t lastWord = text.rfind("<p>") + 3;

    PageEditor editor;
    editor.resize(1000, 700);
    editor.show();
    std::vector<double> stalls;
    std::vector<double> marked;
    for (int run = 0; run < kRuns; ++run) {
        const auto landing = openAndWaitForMarks(editor, path, lastWord);
        stalls.push_back(landing.longestStallMs);
        marked.push_back(landing.allMarkedMs);
        editor.page().close();
    }
    std::printf("spell marks of a 10 MB page (%zu misspellings): longest GUI-thread stall %6.1f ms (slowest of %d, aim %.0f ms); "
                "all underlined after %6.1f ms (median)\n",
        kLines, bench::timesOf(stalls).max, kRuns, kFrameMs, bench::timesOf(marked).median);
    return 0;
}
