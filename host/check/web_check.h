#pragma once
// Checking a web: the host's findings in every page, and the rows the add-ins add through the
// web-check event, in one list of rows.
#include "host/check/page_check.h"
#include "platform/objectmodel.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fphost {

// The source of the host's own rows.
inline constexpr const char* kHostSource = "host";

struct CheckRow {
    // The page's path below the web's root; for a row an add-in gave for something that is no
    // file of the web, the address it gave ("" for the web itself).
    std::string page;
    // From 1; 0 when the row names no file of the web.
    std::size_t line = 0;
    // Bytes of the page's file.
    std::size_t start = 0;
    std::size_t length = 0;
    fp::CheckSeverity severity = fp::CheckSeverity::Error;
    std::string text;
    // kHostSource, or the name of the add-in that gave the row.
    std::string source;
    std::optional<fp::CheckFix> fix;
};

// The report an add-in's sink writes to: its rows carry `source`.
using ReportFor = std::function<std::shared_ptr<fp::Report>(const std::string& source)>;
// Raises the web-check event, handing each sink the report for its add-in.
using AddinCheck = std::function<void(const std::shared_ptr<fp::Web>&, const ReportFor&)>;

// The scans of the pages of a check, kept for the next check of the web: parsing is the check's
// cost, and a page whose bytes are unchanged (by size and hash) is not parsed again.
struct PageScans {
    struct Kept {
        std::size_t size = 0;
        std::size_t hash = 0;
        std::shared_ptr<const PageScan> scan;
    };
    std::unordered_map<std::string, Kept> pages;
};

// The rows of the whole web, the host's and the add-ins', by page in the walk's order and by
// place in the page. With `scans`, it reuses the scans of unchanged pages and keeps this check's
// in their place. Raises fp::HostError when the web cannot be listed whole.
std::vector<CheckRow> checkWeb(const std::shared_ptr<fp::Web>& web, const AddinCheck& addins = {},
                               PageScans* scans = nullptr);

// "error", "warning" or "note".
const char* severityText(fp::CheckSeverity severity);

// Whether any row is an error (not only warnings and notes).
bool hasErrors(const std::vector<CheckRow>& rows);

// The 1-based line of the byte at `offset`: a line ends at CR, LF or CR LF.
std::size_t lineOfByte(std::string_view bytes, std::size_t offset);

} // namespace fphost
