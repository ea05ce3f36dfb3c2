#pragma once
// Publishing a web on disk: its files read and planned against the destination, then sent in
// an order that never shows a visitor a page before its pictures: folders first, then pictures
// and every other file, then pages. Each write is conditional (a new file must still be absent,
// a changed one still hold the tag the plan saw), so a file changed at the destination meanwhile
// fails by name instead of being overwritten. The record is kept after each file, so a publish
// that failed or was cancelled, run again, sends only what is still different. Files the web
// lacks are deleted only when asked, and only after everything else was written.
#include "host/publish/publish_destination.h"
#include "host/publish/publish_plan.h"
#include "host/publish/publish_record.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fphost::publish {

// Reads the web's folder (as a listing of the web would: no temporary files, links only inside
// it) and the digest of every file. Raises fp::HostError.
SourceListing readSource(const std::string& webFolder);

struct Progress {
    std::size_t files = 0;
    std::size_t totalFiles = 0;
    std::uint64_t bytes = 0;
    std::uint64_t totalBytes = 0;
    std::string path; // the file being sent
};
// Told before each file; false cancels the publish.
using ProgressSink = std::function<bool(const Progress&)>;

struct Options {
    bool deleteExtra = false;
    bool overwriteConflicts = false;
};

struct Failure {
    std::string path;
    std::string text;
};

struct Outcome {
    std::vector<std::string> sent;
    std::vector<std::string> deleted;
    std::vector<Failure> failed;
    bool cancelled = false;
};

// Everything a publish needs, read and planned before anything is sent.
struct Prepared {
    std::string webFolder;
    SourceListing source;
    std::unique_ptr<Destination> destination;
    std::unique_ptr<RecordStore> record;
    Plan plan;
};

// Reads the web, the destination and the record, and plans. Raises fp::HostError for a web
// without files (publishing nothing could only delete), a destination refused or unreadable.
Prepared preparePublish(const std::string& webUrl, const std::string& webFolder, const std::string& to);
Outcome publish(Prepared& prepared, const Options& options, const ProgressSink& progress);

// Sends what the plan says. Raises fp::HostError only for the record failing; a file that
// cannot be sent is a failure of the outcome.
Outcome runPlan(const Plan& plan, const SourceListing& source, const std::string& webFolder,
                Destination& destination, RecordStore& record, const Options& options, const ProgressSink& progress);

// The closing report's words for the outcome, one line a failure.
std::string outcomeText(const Outcome& outcome, const std::string& destination);

} // namespace fphost::publish
