/*
 * Checks makePlan without a server or a disk: listings and records are written out by hand, and a
 * lambda stands in for reading the destination. A table runs one file through the ways its tag,
 * record and bytes can combine, and two further tests cover what is learned for the record and how
 * folders and extras are listed.
 */
#include "host/publish/publish_plan.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <optional>

namespace fphost::publish {
namespace {

// Which list of the plan holds the path.
std::string placeOf(const Plan& plan, const std::string& path)
{
    // The names of all the lists that hold the path are joined, so a path wrongly put in two lists
    // gives something like "newextra" and fails the comparison, as does an empty result.
    const std::vector<std::pair<const char*, const std::vector<std::string>*>> lists = {
        {"new", &plan.newFiles}, {"changed", &plan.changed}, {"unchanged", &plan.unchanged},
        {"conflict", &plan.conflicts}, {"extra", &plan.extra}};
    std::string place;
    for (const auto& [name, list] : lists)
        if (std::find(list->begin(), list->end(), path) != list->end())
            place += name;
    return place;
}

struct FileCase {
    const char* what;
    std::optional<std::string> destinationTag; // nullopt: not at the destination
    std::string destinationDigest;             // what reading it there gives
    std::optional<RecordEntry> recorded;
    const char* place;
    // How often the digest may be asked for: 0 where the tag settles the matter or the file is not
    // there, otherwise 1.
    int reads;
    bool learned; // the record is written afresh for it
};

TEST(PublishPlan, EachFileIsJudgedByTheRecordOrElseByItsBytesReadOnce)
{
    // The web's digest is "web" in each row. Where the recorded tag matches, the destination's
    // digest is "x", which equals neither the web's nor a recorded digest, so an unwanted read
    // would also change the verdict. In the last row both tags are empty: the file is unchanged by
    // its bytes, and is learned although the entry stays as it was.
    const FileCase cases[] = {
        {"not there", std::nullopt, "", std::nullopt, "new", 0, false},
        {"not there, though sent before", std::nullopt, "", RecordEntry{"web", "\"t1\""}, "new", 0, false},
        {"recorded tag, same bytes", "\"t1\"", "x", RecordEntry{"web", "\"t1\""}, "unchanged", 0, false},
        {"recorded weak tag now strong", "\"t1\"", "x", RecordEntry{"web", "W/\"t1\""}, "unchanged", 0, false},
        {"recorded tag, the web changed", "\"t1\"", "x", RecordEntry{"old", "\"t1\""}, "changed", 0, false},
        {"first time, same bytes there", "\"t1\"", "web", std::nullopt, "unchanged", 1, true},
        {"first time, other bytes there", "\"t1\"", "other", std::nullopt, "changed", 1, false},
        {"tag not known after sending, our bytes there", "\"t2\"", "old", RecordEntry{"old", ""}, "changed", 1, false},
        {"changed there since, to the web's bytes", "\"t2\"", "web", RecordEntry{"old", "\"t1\""}, "unchanged", 1, true},
        {"changed there since by another", "\"t2\"", "theirs", RecordEntry{"old", "\"t1\""}, "conflict", 1, false},
        {"changed there since, web unchanged", "\"t2\"", "theirs", RecordEntry{"web", "\"t1\""}, "conflict", 1, false},
        {"no tag given", "", "web", RecordEntry{"web", ""}, "unchanged", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DestinationListing destination;
        if (c.destinationTag)
            destination.files["a.htm"] = *c.destinationTag;
        Record record;
        if (c.recorded)
            record["a.htm"] = *c.recorded;
        int reads = 0;
        // The source has no folders and one file of 3 bytes; the size plays no part in the plan.
        const Plan plan = makePlan({{}, {{"a.htm", "web", 3}}}, destination, record, [&](const std::string& path) {
            EXPECT_EQ(path, "a.htm");
            ++reads;
            return c.destinationDigest;
        });
        EXPECT_EQ(placeOf(plan, "a.htm"), c.place);
        EXPECT_EQ(reads, c.reads);
        EXPECT_EQ(plan.learned.contains("a.htm"), c.learned);
    }
}

TEST(PublishPlan, AnUnchangedFileFoundByItsBytesIsLearnedWithTheDestinationsTag)
{
    const DestinationListing destination{{}, {{"a.htm", "\"t9\""}, {"b.htm", "\"t1\""}}};
    const Record record = {{"b.htm", {"web-b", "\"t1\""}}};
    // a.htm has no record, so its bytes are read and match. b.htm is covered by its recorded tag
    // and digest, so it is unchanged without being learned again.
    const Plan plan = makePlan({{}, {{"a.htm", "web-a", 1}, {"b.htm", "web-b", 1}}}, destination, record,
                               [](const std::string&) { return std::string("web-a"); });
    ASSERT_EQ(plan.learned.size(), 1u);
    EXPECT_EQ(plan.learned.at("a.htm").digest, "web-a");
    EXPECT_EQ(plan.learned.at("a.htm").tag, "\"t9\"");
}

TEST(PublishPlan, FoldersAreMadeParentsFirstAndWhatTheWebLacksIsListedOnceForAFolder)
{
    // The child is listed before its parent on purpose, to show that the plan does the ordering.
    // "images" is at the destination already and must drop out.
    const SourceListing source{{"news/old", "images", "news"}, {{"news/old/a.htm", "1", 1}}};
    const DestinationListing destination{{"images", "gone", "gone/deeper"},
                                         {{"gone/x.htm", "\"1\""}, {"gone/deeper/y.gif", "\"2\""},
                                          {"gonefile", "\"3\""}, {"stale.htm", "\"4\""}}};
    // The only web file is new, so no digest is needed and the callback's empty answer has no
    // effect.
    const Plan plan = makePlan(source, destination, {}, [](const std::string&) { return std::string(); });
    EXPECT_EQ(plan.folders, (std::vector<std::string>{"news", "news/old"}));
    // "gone" covers x.htm and the folder deeper with its y.gif. "gonefile" shares the first four
    // letters but is a file beside the folder, so it keeps its own entry.
    EXPECT_EQ(plan.extra, (std::vector<std::string>{"gone", "gonefile", "stale.htm"}));
    EXPECT_EQ(plan.extraFolders, (std::vector<std::string>{"gone"}));
    EXPECT_EQ(plan.newFiles, (std::vector<std::string>{"news/old/a.htm"}));
}

} // namespace
} // namespace fphost::publish
