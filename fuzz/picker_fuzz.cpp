// The picker's rules on names from the web and from the local disk: the icon a file name
// gets, the field a caller names, and the value written back.
#include "fuzz/fuzz_check.h"
#include "picker/file_types.h"
#include "picker/picker_value.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>

using namespace tolvari;

namespace {

// Works on its own copy, so the caller's name stays as it was. For "photo.gif" the change starts
// at index 6 and gives "photo.GIF"; a name of fewer than three characters is changed from its
// start.
std::string withUpperTail(std::string name)
{
    const std::size_t from = name.size() < 3 ? 0 : name.size() - 3;
    // The lambda takes an unsigned char because toupper is undefined for negative values, which
    // bytes from 0x80 up can be as plain char.
    std::transform(name.begin() + static_cast<std::ptrdiff_t>(from), name.end(),
                   name.begin() + static_cast<std::ptrdiff_t>(from),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

void checkFileType(const std::string& name)
{
    const std::string icon = myFileType(name);
    fuzz::require(std::find(kTreeIconKeys.begin(), kTreeIconKeys.end(), icon) != kTreeIconKeys.end(),
                  "every icon is a key of the image list");
    fuzz::require(myFileType(withUpperTail(name)) == icon, "the icon ignores the case of the ending");
    // A short name is exempt because the prefix would enter its last three characters: "ab"
    // becomes "x/ab", which ends in "/ab".
    fuzz::require(myFileType("x/" + name) == icon || name.size() < 3,
                  "only the last three characters count");
}

void checkCaller(const std::string& form, const std::string& field)
{
    const auto textBox = callerTextBox(form, field);
    fuzz::require(!textBox || isPickerCaller(form), "only a picker caller has a field to fill");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    fuzz::require(!textBox || textBox->rfind("Text", 0) == 0, "the field is a text box");
}

void checkValues(const std::string& path, const std::string& webUrl)
{
    const std::string name = GetFileName(path);
    fuzz::require(name.find('/') == std::string::npos, "a file name holds no separator");
    // Comparing the sizes first keeps the subtraction from wrapping round. An empty name passes,
    // as it ends any path.
    fuzz::require(path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0,
                  "the file name ends the path");
    fuzz::require(importedFileValue(path) == std::string(kImagesFolder) + "/" + name,
                  "an imported file is named below the images folder");

    const std::string value = treeSelectionValue(path, webUrl);
    fuzz::require(value.size() <= path.size(), "taking the web's address out never lengthens");
    // The promise covers only paths in which the address followed by a slash does not occur; for
    // the others just the length is checked.
    fuzz::require(path.find(webUrl + "/") != std::string::npos || value == path,
                  "a path without the web's address is kept whole");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    // Either string may be empty. The same pair serves as file name, form and field, and path and
    // web address.
    const std::string first = input.ConsumeRandomLengthString();
    const std::string second = input.ConsumeRandomLengthString();
    checkFileType(first);
    checkCaller(first, second);
    checkValues(first, second);
    return 0;
}
