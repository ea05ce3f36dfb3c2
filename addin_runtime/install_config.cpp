/*
 * Builds the installation configuration from two environment variables and a Name=Value file, then
 * validates the result. The environment wins value by value, and the file is read only when at
 * least one variable is unset or empty. Values from both sources pass the same checks.
 */
#include "addin_runtime/install_config.h"

#include "addin_runtime/setting_values.h"
#include "platform/ansi.h"
#include "platform/errors.h"

#include <cstdlib>
#include <map>
#include <optional>

namespace tolvari {

namespace {

constexpr const char* kConfigFileName = "TolvariFP.conf";
constexpr const char* kStoreBaseName = "StoreBaseAddress";
constexpr const char* kScramblerKeyName = "ScramblerKey";
constexpr const char* kStoreBaseVariable = "TOLVARI_STORE_BASE";
constexpr const char* kScramblerKeyVariable = "TOLVARI_SCRAMBLER_KEY";
constexpr std::size_t kScramblerKeyLength = 8;

// Name=Value pairs of the configuration file; a line whose first character is '#' is a
// comment (a '#' further on belongs to the value, as keys may hold one).
std::map<std::string, std::string> readConfigFile(const std::string& path)
{
    std::map<std::string, std::string> values;
    const auto lines = fp::readAnsiLines(path);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        // Trimming comes before the comment test, so an indented '#' line is skipped as well.
        const std::string line = TrimSpacesAndTabs(lines[index]);
        if (line.empty() || line.front() == '#')
            continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            throw fp::Error("The installation configuration " + path + " is not valid: line " +
                        std::to_string(index + 1) + " is not of the form Name=Value");
        // Splits at the first '=', so a value may hold more of them. A repeated name keeps its
        // last value, and an unknown name is stored but not looked up.
        values[TrimSpacesAndTabs(line.substr(0, equals))] = TrimSpacesAndTabs(line.substr(equals + 1));
    }
    return values;
}

std::optional<std::string> environmentValue(const char* variable)
{
    const char* value = std::getenv(variable);
    // A variable set to empty text counts as unset, so the file's value applies.
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

bool isPrintableAscii(const std::string& text)
{
    // Where char is signed, bytes above 0x7F are negative and fail the first comparison; where it
    // is unsigned, they fail the second.
    for (const char c : text)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

bool hasSchemeAndHost(const std::string& address)
{
    const auto colon = address.find("://");
    if (colon == std::string::npos || colon == 0 || colon + 3 >= address.size())
        return false;
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = address[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // Digits, '+', '-' and '.' are accepted from the second character of the scheme on; the
        // first must be a letter.
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && !(i > 0 && other))
            return false;
    }
    return true;
}

void validate(const InstallConfig& config, const std::string& source)
{
    // The checks for empty values come first: they give a missing value its own message, and
    // back() below needs a non-empty string.
    if (config.StoreBaseAddress.empty())
        throw fp::Error("The installation configuration " + source + " has no " + kStoreBaseName);
    if (config.ScramblerKey.empty())
        throw fp::Error("The installation configuration " + source + " has no " + kScramblerKeyName);
    if (!hasSchemeAndHost(config.StoreBaseAddress))
        throw fp::Error(std::string(kStoreBaseName) + " \"" + config.StoreBaseAddress +
                    "\" must be a scheme and a host, such as https://store.example.com");
    if (config.StoreBaseAddress.back() == '/')
        throw fp::Error(std::string(kStoreBaseName) + " \"" + config.StoreBaseAddress +
                    "\" must not end with '/'");
    if (config.ScramblerKey.size() != kScramblerKeyLength || !isPrintableAscii(config.ScramblerKey))
        throw fp::Error(std::string(kScramblerKeyName) + " must be exactly " +
                    std::to_string(kScramblerKeyLength) + " ASCII characters");
}

} // namespace

InstallConfig loadInstallConfig(const std::string& folder)
{
    const std::string path = folder + "/" + kConfigFileName;
    const auto storeBase = environmentValue(kStoreBaseVariable);
    const auto scramblerKey = environmentValue(kScramblerKeyVariable);

    std::map<std::string, std::string> fileValues;
    // With both variables set the file is not opened, so it may be absent.
    if (!storeBase || !scramblerKey) {
        try {
            fileValues = readConfigFile(path);
        } catch (const fp::FileError&) {
            // Only a failure to read the file is reworded here; a malformed line keeps its own
            // message with the line number.
            throw fp::Error("The installation configuration " + path + " could not be read");
        }
    }
    InstallConfig config;
    // operator[] yields an empty string for a name the file lacks, or when no file was read, and
    // validate then reports the value as missing.
    config.StoreBaseAddress = storeBase.value_or(fileValues[kStoreBaseName]);
    config.ScramblerKey = scramblerKey.value_or(fileValues[kScramblerKeyName]);
    validate(config, path);
    return config;
}

} // namespace tolvari
