#pragma once
// File > Recent Webs: the last webs opened (folders or server addresses), newest first, kept
// in the per-user settings.
#include <string>
#include <vector>

namespace fphost {

inline constexpr std::size_t kRecentWebsKept = 8;

// The list with `web` put first (taken out of where it stood), at most kRecentWebsKept long.
std::vector<std::string> withRecentWeb(std::vector<std::string> webs, const std::string& web);
std::vector<std::string> withoutWeb(std::vector<std::string> webs, const std::string& web);

std::vector<std::string> loadRecentWebs();
void saveRecentWebs(const std::vector<std::string>& webs);

} // namespace fphost
