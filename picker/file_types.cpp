/*
 * Maps a file name to an icon key by comparing its upper-cased last three characters with a fixed
 * table. No dot is looked for: "notestxt" counts as text, and "page.shtml" is matched by its
 * "TML". Endings of two letters carry their dot in the table to fill the three characters.
 */
#include "picker/file_types.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace tolvari {

namespace {

constexpr std::size_t kTailLength = 3;
constexpr const char* kUnknownIcon = "unknown";

// Tried in this order; every ending is three characters, so at most one matches.
constexpr std::pair<std::string_view, std::string_view> kEndings[] = {
    {"HTM", "html"},      {"TML", "html"},    {"ASP", "asp"},   {"MDB", "access"},
    {"XLS", "excel"},     {"CLA", "java"},    {"PDF", "acrobat"}, {"DOC", "word"},
    {"PUB", "publisher"}, {"GIF", "graphic"}, {"JPG", "graphic"}, {"PEG", "graphic"},
    {"PNG", "graphic"},   {"SWF", "flash"},   {"FLA", "fla"},   {"ZIP", "zip"},
    {"CAB", "zip"},       {"AVI", "sound"},   {"TXT", "text"},  {"EXE", "app"},
    {"PPT", "powerpoint"}, {"INC", "code"},   {"ASA", "asp"},   {"WAV", "sound"},
    {"MP3", "sound"},     {"MID", "sound"},   {"CSS", "code"},  {"SHT", "code"},
    {"STM", "code"},      {"HTT", "code"},    {"PHP", "asp"},   {".JS", "java"},
    {".AU", "sound"},
};

std::string upperTail(const std::string& name)
{
    std::string tail = name.size() < kTailLength ? name : name.substr(name.size() - kTailLength);
    // Takes unsigned char because std::toupper is undefined for negative values, which a plain
    // char can hold for bytes beyond ASCII.
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return tail;
}

} // namespace

std::string myFileType(const std::string& myFile)
{
    const std::string tail = upperTail(myFile);
    for (const auto& [ending, key] : kEndings)
        if (tail == ending)
            return std::string(key);
    return kUnknownIcon;
}

} // namespace tolvari
