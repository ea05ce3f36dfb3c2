#pragma once
// Test fixture support: a fresh temporary folder that stands in for the user's home, with
// HOME, XDG_CONFIG_HOME and XDG_STATE_HOME pointing into it until it goes away.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace fp::testing {

class TempHome {
public:
    TempHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fphome-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder");
        root_ = pattern;
        set("HOME", root_);
        set("XDG_CONFIG_HOME", root_ + "/config");
        set("XDG_STATE_HOME", root_ + "/state");
    }
    ~TempHome()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& root() const { return root_; }
    std::string path(const std::string& name) const { return root_ + "/" + name; }

    // Sets (or with nullopt unsets) a variable for the life of the fixture.
    void set(const std::string& name, const std::optional<std::string>& value)
    {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

private:
    std::string root_;
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace fp::testing
