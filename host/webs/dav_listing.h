#pragma once
// The reader of a PROPFIND answer (readPropfindAnswer, webdav.h) over neon's XML and multistatus
// readers. The host takes it from a module of its own, loaded with the first listing, so that it
// starts without neon; what takes the reader alone (its fuzz target) links it.
#include "host/webs/webdav.h"

#include <string_view>

namespace fphost::dav {

// As readPropfindAnswer.
Listing readListing(std::string_view body, const Address& folder);

// The module's one entry point, found by this name.
using ReadListing = Listing (*)(std::string_view body, const Address& folder);
using GetReadListing = ReadListing (*)();
inline constexpr const char* kGetReadListing = "fphost_dav_read_listing";
// Where the module is, from the platform library's folder.
inline constexpr const char* kDavListingModule = "/fphost/dav_listing.so";

} // namespace fphost::dav
