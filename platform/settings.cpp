/*
 * Maps application, section and key onto string values in the registry it is given. Each method
 * builds the same key path with sectionKey and leaves storage to the registry, so the object holds
 * no state beyond that reference, and the registry must outlive it.
 */
#include "platform/settings.h"

namespace fp {

namespace {
constexpr const char* kProgramSettingsKey = "HKEY_CURRENT_USER\\Software\\fphost\\Program Settings";
}

Settings::Settings(Registry& registry) : registry_(registry) {}

std::string Settings::sectionKey(const std::string& app, const std::string& section)
{
    // The names are joined as they stand: "App" and "S" give a path ending in "\App\S".
    return std::string(kProgramSettingsKey) + "\\" + app + "\\" + section;
}

std::string Settings::GetSetting(const std::string& app, const std::string& section,
                                 const std::string& key, const std::string& fallback) const
{
    // The fallback stands in for a missing value; a stored empty string is returned as empty.
    return registry_.getString(sectionKey(app, section), key).value_or(fallback);
}

void Settings::SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                           const std::string& value)
{
    registry_.setString(sectionKey(app, section), key, value);
}

void Settings::SaveSettings(const std::string& app, const std::string& section,
                            const std::vector<std::pair<std::string, std::string>>& values)
{
    registry_.setStrings(sectionKey(app, section), values);
}

void Settings::DeleteSetting(const std::string& app, const std::string& section, const std::string& key)
{
    registry_.deleteValue(sectionKey(app, section), key);
}

std::vector<std::pair<std::string, std::string>> Settings::GetAllSettings(const std::string& app,
                                                                           const std::string& section) const
{
    std::vector<std::pair<std::string, std::string>> result;
    for (const auto& [name, value] : registry_.values(sectionKey(app, section))) {
        // A number becomes decimal text, so 5 is listed as "5"; anything else has to be a string,
        // or std::get throws.
        if (const auto* number = std::get_if<std::int64_t>(&value))
            result.emplace_back(name, std::to_string(*number));
        else
            result.emplace_back(name, std::get<std::string>(value));
    }
    return result;
}

} // namespace fp
