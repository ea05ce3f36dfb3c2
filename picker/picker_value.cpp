/*
 * Answers from a fixed table which dialogs may call the picker and which of their text boxes gets
 * the result, and builds that result as plain string work, either by cutting the web's address out
 * of a tree path or by putting the images folder before a file name.
 */
#include "picker/picker_value.h"

#include <string_view>

namespace tolvari {

namespace {

constexpr char kLocalSeparator = '/';
constexpr const char* kUrlSeparator = "/";

// An empty field name stands for a dialog with one image field, whose field is not looked at.
struct CallerRow {
    std::string_view form;
    std::string_view field;
    std::string_view textBox;
};

// The first matching row wins, so a row with an empty field would hide a later row of the same
// form. "frmQuickSearch" with "Text2" meets such a row and gives "Text5".
constexpr CallerRow kCallerRows[] = {
    {"frmAddToCart", "", "Text3"},
    {"frmViewCart", "Text2", "Text2"},
    {"frmViewCart", "Text3", "Text3"},
    {"frmViewCart", "Text4", "Text4"},
    {"frmSearch", "Text2", "Text2"},
    {"frmSearch", "Text3", "Text3"},
    {"frmSearch", "Text4", "Text4"},
    {"frmQuickSearch", "", "Text5"},
    {"frmDrivenSearch", "Text2", "Text2"},
    {"frmDrivenSearch", "Text3", "Text3"},
    {"frmDrivenSearch", "Text4", "Text4"},
    {"frmQuickForm", "", "Text2"},
};

// `unwanted` must not be empty: an empty match would leave `from` where it is and the loop would
// not end. Removing "W/" from "WW//a" keeps "W", moves `from` to 3 and appends "/a".
std::string removeAll(const std::string& text, const std::string& unwanted)
{
    std::string kept;
    std::size_t from = 0;
    for (auto at = text.find(unwanted); at != std::string::npos; at = text.find(unwanted, from)) {
        kept.append(text, from, at - from);
        from = at + unwanted.size();
    }
    kept.append(text, from);
    return kept;
}

} // namespace

bool isPickerCaller(const std::string& callerForm)
{
    for (const auto& row : kCallerRows)
        if (row.form == callerForm)
            return true;
    return false;
}

std::optional<std::string> callerTextBox(const std::string& callerForm,
                                         const std::string& callerField)
{
    for (const auto& row : kCallerRows)
        if (row.form == callerForm && (row.field.empty() || row.field == callerField))
            return std::string(row.textBox);
    return std::nullopt;
}

std::string GetFileName(const std::string& path)
{
    const auto last = path.rfind(kLocalSeparator);
    return last == std::string::npos ? path : path.substr(last + 1);
}

std::string treeSelectionValue(const std::string& fullPath, const std::string& webUrl)
{
    // With the slash in the match, a sibling folder such as "shop2" is not cut when the web is
    // "shop".
    return removeAll(fullPath, webUrl + kUrlSeparator);
}

std::string importedFileValue(const std::string& localPath)
{
    return std::string(kImagesFolder) + kUrlSeparator + GetFileName(localPath);
}

} // namespace tolvari
