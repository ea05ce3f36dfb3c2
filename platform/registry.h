#pragma once
// The per-user registry: keys named by full paths ("HKEY_CURRENT_USER\Software\..."),
// holding named text and whole-number values. Backed by SQLite at
// $XDG_CONFIG_HOME/fphost/registry.db (WAL, one transaction per write), so that several
// processes may read and write at once. A value written as it is already stored is not
// written again. The database is the user's alone (mode 0600 in a 0700 folder). Keys and names are compared exactly as written
// (case-sensitive). Every failure raises fp::RegistryError.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace fp {

using RegistryValue = std::variant<std::string, std::int64_t>;

class Registry {
public:
    // Opens (creating when absent) the database at `path`.
    explicit Registry(const std::string& path);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The current user's registry (path from the XDG base directories).
    static Registry& user();
    static std::string userPath();

    // The name "" is the key's default value.
    std::optional<RegistryValue> get(const std::string& key, const std::string& name) const;
    std::optional<std::string> getString(const std::string& key, const std::string& name) const;
    void setString(const std::string& key, const std::string& name, const std::string& value);
    void setNumber(const std::string& key, const std::string& name, std::int64_t value);
    // Writes the named texts of one key in one transaction, in the order given.
    void setStrings(const std::string& key, const std::vector<std::pair<std::string, std::string>>& values);
    void deleteValue(const std::string& key, const std::string& name);
    // Deletes the key, its values and every key below it.
    void deleteKey(const std::string& key);
    bool keyExists(const std::string& key) const;
    // The names of the direct subkeys, in name order.
    std::vector<std::string> subkeys(const std::string& key) const;
    // Every named value of the key, in name order.
    std::vector<std::pair<std::string, RegistryValue>> values(const std::string& key) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace fp
