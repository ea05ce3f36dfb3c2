// A WebDAV server's PROPFIND answer, read as the listing of a web's folder: whatever the
// server sends, the listing names only entries of that folder, each once and in order.
#include "fuzz/fuzz_check.h"
#include "host/webs/dav_listing.h"
#include "platform/errors.h"

#include <algorithm>

namespace {

// The folders of a served web the answer is read for: its root and a subfolder.
const char* const kFolders[] = {"http://127.0.0.1:8080/shop/", "http://127.0.0.1:8080/shop/images/"};

// The order check has to come first: adjacent_find sees only neighbours, and equal names are sure
// to be neighbours only in a sorted list.
void checkNames(const std::vector<std::string>& names)
{
    fuzz::require(std::is_sorted(names.begin(), names.end()), "a group is in byte-wise order");
    fuzz::require(std::adjacent_find(names.begin(), names.end()) == names.end(), "each entry is named once");
    for (const auto& name : names) {
        fuzz::require(!name.empty() && name != "." && name != "..", "an entry has a name of its own");
        fuzz::require(name.find('/') == std::string::npos, "an entry is directly inside the folder");
        // Without the cast, bytes from 0x80 up could be negative where char is signed, and names
        // with non-ASCII letters would count as holding control characters.
        fuzz::require(std::none_of(name.begin(), name.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '\\'; }),
                      "an entry's name holds no control character and no backslash");
        fuzz::require(!name.starts_with(".davfs.tmp"), "the server's leftovers are no entries");
    }
}

// Checks each group by itself, then turns every name back into an address, which must not lead out
// of the folder.
void checkListing(std::string_view body, const fphost::dav::Address& folder)
{
    fphost::dav::Listing listing;
    try {
        listing = fphost::dav::readListing(body, folder);
    } catch (const fp::HostError&) {
        // Refusing the answer with a HostError is a valid outcome. Any other exception leaves the
        // target and ends the run.
        return;
    }
    checkNames(listing.folders);
    checkNames(listing.files);
    for (const auto& name : listing.folders) {
        const auto child = fphost::dav::childAddress(folder, name, true);
        fuzz::require(child.path.rfind(folder.path, 0) == 0, "a folder's address is below the folder");
    }
    // For files the search for a slash starts just after the folder's own path. With "/shop/" it
    // starts at index 6, so "/shop/a.htm" passes and "/shop/b/a.htm" does not.
    for (const auto& name : listing.files) {
        const auto child = fphost::dav::childAddress(folder, name, false);
        fuzz::require(child.path.rfind(folder.path, 0) == 0 &&
                          child.path.find('/', folder.path.size()) == std::string::npos,
                      "a file's address is directly inside the folder");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Parsed on the first call only and kept for later inputs. Each input is then read against
    // both folders.
    static const std::vector<fphost::dav::Address> folders = [] {
        std::vector<fphost::dav::Address> parsed;
        for (const char* folder : kFolders)
            parsed.push_back(fp::http::parseAddress(folder));
        return parsed;
    }();
    for (const auto& folder : folders)
        checkListing(fuzz::bytesOf(data, size), folder);
    return 0;
}
