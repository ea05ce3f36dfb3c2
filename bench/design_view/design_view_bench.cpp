// The design view on large pages: a click to a caret on a 1 MB page, a character typed on pages
// of 20 KB, 200 KB and 2 MB, and opening the design of a 1 MB page beside the Preview's opening
// of the same page, in the same run. Each figure is the time until the view is done with it:
// the source's selection set, the rendered text changed, the page loaded and painted.
#include "host/page/source_map.h"
#include "host/preview/design_view.h"
#include "host/preview/page_preview.h"
#include "host/window/page_editor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace fphost;

constexpr int kRuns = 7;
constexpr std::size_t kKB = 1000;

// A page of ordinary paragraphs with inline tags and entities, of about `bytes` bytes.
std::string pageOf(std::size_t bytes)
{
    std::string text = "<html>\r\n<head><title>Shop</title><style>p { margin: 2px }</style></head>\r\n<body>\r\n";
    for (int paragraph = 0; text.size() < bytes; ++paragraph)
        text += "<p>Paragraph " + std::to_string(paragraph) +
                ": our <b>hand-made</b> shoes &amp; boots, <i>made to last</i>, see <a href=\"about.htm\">about "
                "us</a>.</p>\r\n";
    return text + "</body>\r\n</html>\r\n";
}

// Runs the event loop until `done`; the milliseconds it took.
double waitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

struct Figures {
    std::vector<double> ms;
    void add(double value) { ms.push_back(value); }
    void print(const char* what) const
    {
        auto sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        std::printf("%-52s min %8.1f  median %8.1f  max %8.1f ms\n", what, sorted.front(), sorted[sorted.size() / 2],
                    sorted.back());
    }
    double median() const
    {
        auto sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

// When the author's mouse button went down in the design view.
class PressWatch : public QObject {
public:
    QElapsedTimer pressed;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            pressed.start();
        return false;
    }
};

class Bench {
public:
    explicit Bench(const fs::path& folder) : folder_(folder)
    {
        editor_.resize(1000, 700);
        editor_.show();
    }

    void open(std::size_t bytes)
    {
        const fs::path file = folder_ / ("page" + std::to_string(bytes) + ".htm");
        std::ofstream(file, std::ios::binary) << pageOf(bytes);
        editor_.setView(PageView::Normal);
        editor_.page().open(file.string(), file.filename().string());
    }

    double showDesign()
    {
        editor_.setView(PageView::Normal);
        waitFor([] { return true; });
        QElapsedTimer timer;
        timer.start();
        editor_.setView(PageView::Design);
        waitFor([this] { return editor_.shownDesign() && !editor_.shownDesign()->busy(); });
        return static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }

    double showPreview()
    {
        editor_.setView(PageView::Normal);
        waitFor([] { return true; });
        QElapsedTimer timer;
        timer.start();
        editor_.setView(PageView::Preview);
        waitFor([this] { return editor_.shownPreview() && !editor_.shownPreview()->loading(); });
        return static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }

    // From the button going down to the caret in the source.
    double click(int paragraph)
    {
        auto& design = *editor_.shownDesign();
        PressWatch watch;
        qApp->installEventFilter(&watch);
        const auto before = editor_.selectionBytes();
        const auto answer = design.startClickAtText("Paragraph " + std::to_string(paragraph) + ":", 1, 4);
        waitFor([&] { return answer->given; });
        waitFor([&] { return editor_.selectionBytes() != before || !design.busy(); });
        const double ms = static_cast<double>(watch.pressed.nsecsElapsed()) / 1e6;
        qApp->removeEventFilter(&watch);
        waitFor([&] { return !design.busy(); });
        return ms;
    }

    // From the key to the rendered text changed.
    double type()
    {
        auto& design = *editor_.shownDesign();
        QElapsedTimer timer;
        timer.start();
        design.type("x");
        waitFor([&] { return !design.busy(); });
        return static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }

private:
    fs::path folder_;
    PageEditor editor_;
};

double parseMs(std::size_t bytes)
{
    const std::string page = pageOf(bytes);
    const auto start = std::chrono::steady_clock::now();
    const SourceMap map(page);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    preparePreviewEngine();
    QApplication app(argc, argv);
    const fs::path folder = fs::temp_directory_path() / ("fphost-design-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    {
        Bench bench(folder);
        // Both engines started once before anything is timed.
        bench.open(20 * kKB);
        bench.showPreview();
        bench.showDesign();

        bench.open(1000 * kKB);
        Figures preview, design;
        for (int run = 0; run < kRuns; ++run) {
            preview.add(bench.showPreview());
            design.add(bench.showDesign());
        }
        std::printf("Opening a 1 MB page (until loaded and painted), %d runs each, alternating:\n", kRuns);
        preview.print("  Preview (the anchor)");
        design.print("  Design");
        std::printf("  Design / Preview (medians): %.2f (aim: at most 1.5)\n", design.median() / preview.median());
        std::printf("  of it, the source map's reading of the page: %.1f ms\n\n", parseMs(1000 * kKB));

        Figures clicks;
        for (int run = 0; run < kRuns; ++run)
            clicks.add(bench.click(1000 + run * 700));
        std::printf("A click to a caret on a 1 MB page (aim: at most 16 ms):\n");
        clicks.print("  button down to the caret in the source");
        std::printf("\n");

        std::printf("A character typed in the design view (aim: at most 50 ms, flat over the sizes):\n");
        for (const std::size_t size : {20 * kKB, 200 * kKB, 2000 * kKB}) {
            bench.open(size);
            bench.showDesign();
            bench.click(5);
            Figures typing;
            for (int run = 0; run < kRuns; ++run)
                typing.add(bench.type());
            const std::string what = "  " + std::to_string(size / kKB) + " KB page: key to the rendered text";
            typing.print(what.c_str());
        }
        bench.open(20 * kKB);
    }
    fs::remove_all(folder);
    return 0;
}
