/*
 * Turns a web's stored settings into the item file's path and reading options, treating an empty
 * path and the kNoItemFile marker alike as no item file.
 */
#include "snippets/web_item_file.h"

#include "addin_runtime/setting_values.h"
#include "store/store_properties.h"
#include "store/store_settings.h"

namespace tolvari {

std::optional<WebItemFile> WebItemFileOf(const std::string& section)
{
    auto stored = store::ReadItemFileSettings(section, FlagReading::NumberOne);
    if (stored.ItemFile.empty() || stored.ItemFile == store::kNoItemFile)
        return std::nullopt;
    return WebItemFile{std::move(stored.ItemFile),
                       {ItemSeparator(stored.ItemFileType), stored.RemoveHeaders, stored.RemoveQuotes}};
}

} // namespace tolvari
