/*
 * Keeps the recent list free of repeats and stores it as numbered settings. The list functions
 * work on a copy and return it, so a change lasts only once the caller saves the result.
 */
#include "host/webs/recent_webs.h"

#include "platform/settings.h"

#include <algorithm>

namespace fphost {

namespace {

constexpr const char* kSettingsApp = "fphost";
constexpr const char* kSettingsSection = "Recent Webs";
constexpr const char* kKeyPrefix = "Web";

// Keys count from one: index 0 is "Web1", index 7 is "Web8".
std::string keyOf(std::size_t index)
{
    return kKeyPrefix + std::to_string(index + 1);
}

} // namespace

std::vector<std::string> withoutWeb(std::vector<std::string> webs, const std::string& web)
{
    webs.erase(std::remove(webs.begin(), webs.end(), web), webs.end());
    return webs;
}

std::vector<std::string> withRecentWeb(std::vector<std::string> webs, const std::string& web)
{
    webs = withoutWeb(std::move(webs), web);
    webs.insert(webs.begin(), web);
    // Eight webs and a new one make nine, so the last, the oldest, is dropped.
    if (webs.size() > kRecentWebsKept)
        webs.resize(kRecentWebsKept);
    return webs;
}

std::vector<std::string> loadRecentWebs()
{
    fp::Settings settings;
    std::vector<std::string> webs;
    for (std::size_t i = 0; i < kRecentWebsKept; ++i) {
        const std::string web = settings.GetSetting(kSettingsApp, kSettingsSection, keyOf(i));
        if (!web.empty())
            webs.push_back(web);
    }
    return webs;
}

void saveRecentWebs(const std::vector<std::string>& webs)
{
    fp::Settings settings;
    std::vector<std::pair<std::string, std::string>> values;
    // Writes a value for each slot, blank past the list's end, so that entries of a longer list
    // saved earlier do not come back.
    for (std::size_t i = 0; i < kRecentWebsKept; ++i)
        values.emplace_back(keyOf(i), i < webs.size() ? webs[i] : std::string());
    settings.SaveSettings(kSettingsApp, kSettingsSection, values);
}

} // namespace fphost
