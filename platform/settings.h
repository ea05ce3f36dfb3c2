#pragma once
// Per-user program settings by application, section and key, kept in the per-user registry.
// A section is any text (a web's Url with its colons and slashes is fine).
#include "platform/registry.h"

#include <string>
#include <utility>
#include <vector>

namespace fp {

class Settings {
public:
    explicit Settings(Registry& registry = Registry::user());

    std::string GetSetting(const std::string& app, const std::string& section,
                           const std::string& key, const std::string& fallback = "") const;
    void SaveSetting(const std::string& app, const std::string& section, const std::string& key,
                     const std::string& value);
    // Saves several keys of one section at once, in one commit; values already stored as
    // given are not written.
    void SaveSettings(const std::string& app, const std::string& section,
                      const std::vector<std::pair<std::string, std::string>>& values);
    void DeleteSetting(const std::string& app, const std::string& section, const std::string& key);
    // Every key and value of the section, in key order.
    std::vector<std::pair<std::string, std::string>> GetAllSettings(const std::string& app,
                                                                     const std::string& section) const;

    // The registry key that holds a section.
    static std::string sectionKey(const std::string& app, const std::string& section);

private:
    Registry& registry_;
};

} // namespace fp
