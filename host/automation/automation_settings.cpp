// The add-ins' saved settings and the user's registry.
#include "host/automation/automation_handlers.h"

#include "host/automation/automation_request.h"
#include "platform/registry.h"
#include "platform/settings.h"

namespace fphost {

namespace {

using nlohmann::json;

json registryValue(const std::optional<fp::RegistryValue>& value)
{
    // A value that does not exist becomes JSON null, which keeps it apart from an empty text.
    // Numbers stay numbers; whatever is not an integer must be a string, or std::get throws.
    if (!value)
        return nullptr;
    if (auto number = std::get_if<std::int64_t>(&*value))
        return *number;
    return std::get<std::string>(*value);
}

json settingsGet(RequestContext&, const json& r)
{
    const std::string key = textArgument(r, "key");
    // The whole section is fetched and searched for an exactly equal name, case included. The
    // first match answers, and an unknown key gives a null value rather than an error.
    for (auto& [name, value] : fp::Settings().GetAllSettings(textArgument(r, "app"), textArgument(r, "section")))
        if (name == key)
            return {{"value", value}};
    return {{"value", nullptr}};
}

json settingsSection(RequestContext&, const json& r)
{
    // Starts as an object so that a section without settings is answered with {} and not null.
    // Should a name come twice, the later value stands.
    json values = json::object();
    for (auto& [name, value] : fp::Settings().GetAllSettings(textArgument(r, "app"), textArgument(r, "section")))
        values[name] = value;
    return {{"values", values}};
}

json settingsSet(RequestContext&, const json& r)
{
    // All four arguments must be texts: a number sent as "value" is refused, not converted.
    fp::Settings().SaveSetting(textArgument(r, "app"), textArgument(r, "section"), textArgument(r, "key"),
                               textArgument(r, "value"));
    return json::object();
}

json registryGet(RequestContext&, const json& r)
{
    // Reads the user's registry only; an empty result reaches the client as null through
    // registryValue().
    return {{"value", registryValue(fp::Registry::user().get(textArgument(r, "key"), textArgument(r, "name")))}};
}

} // namespace

const RequestTable& settingRequests()
{
    static const RequestTable table = {
        {"settings.get", settingsGet},
        {"settings.section", settingsSection},
        {"settings.set", settingsSet},
        {"registry.get", registryGet},
    };
    return table;
}

} // namespace fphost
