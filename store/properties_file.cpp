/*
 * Moves store properties between memory, a working copy in the add-in's working folder and the
 * web's own file. Saving goes from refusalFor to writeWorkingCopy to addWorkingCopyToWeb; loading
 * goes through fetchProperties, which refreshes the working copy and reads it back. There is one
 * working copy for all webs, so it is written and read under a WorkingCopyLock.
 */
#include "store/properties_file.h"

#include "addin_runtime/addin_state.h"
#include "addin_runtime/frmTemp.h"
#include "platform/ansi.h"
#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/install.h"
#include "store/properties_codec.h"
#include "store/scrambler.h"
#include "store/web_location.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tolvari::store {

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr const char* kMerchantIdRefused =
    "The merchant ID holds a character that cannot be saved in the store properties file.";
constexpr const char* kPasswordRefused =
    "The password holds a character that cannot be saved in the store properties file. "
    "Please choose another password, or clear \"Save\".";
constexpr const char* kItemFileRefused =
    "The item file path holds a character that cannot be saved in the store properties file.";
constexpr const char* kCannotDelete = "Cannot delete the old working copy: ";

void removeOldWorkingCopy(const std::string& path)
{
    // A copy that does not exist is as good as a removed one; any other error stops the caller.
    if (std::remove(path.c_str()) != 0 && errno != ENOENT)
        throw fp::FileError(kCannotDelete + path + ": " + std::strerror(errno));
}

std::string serverFileAddress(const std::string& url)
{
    return url + "/" + kPropertiesFileName;
}

// A line break inside a value would shift every later line of the file.
bool fitsOneLine(const std::string& value)
{
    // find_first_of looks for either character, so a lone CR or a lone LF is refused as well as
    // the pair.
    return fp::fitsAnsi(value) && value.find_first_of(kLineEnd) == std::string::npos;
}

} // namespace

std::string workingCopyPath()
{
    return fp::workingFolder(kAppName) + "/" + kPropertiesFileName;
}

void prepareWorkingFolder()
{
    fp::mendPrivateFile(workingCopyPath());
}

bool webHasPropertiesFile(const fp::Web& web)
{
    return web.RootFolder()->Files()->Find(kPropertiesFileName) != nullptr;
}

WorkingCopyLock::WorkingCopyLock() : lock_(fp::workingFolder(kAppName)) {}

// Returns the first refusal found, in the order ID, password, item file. The item file type is not
// checked.
std::optional<std::string> refusalFor(const StoreProperties& properties, bool savePassword,
                                      const std::string& key)
{
    if (!fitsOneLine(properties.MerchantId))
        return kMerchantIdRefused;
    // The password is tested in scrambled form, since that is what lands on the line. The fitsAnsi
    // test comes first so that only convertible text is scrambled.
    if (savePassword && (!fp::fitsAnsi(properties.Password) ||
                         scrambledBreaksLine(fp::utf8ToAnsi(properties.Password), key)))
        return kPasswordRefused;
    if (!fitsOneLine(properties.ItemFile))
        return kItemFileRefused;
    return std::nullopt;
}

// The unnamed lock parameter makes callers show that they hold the lock.
void writeWorkingCopy(const WorkingCopyLock&, const StoreProperties& properties, bool savePassword,
                      const std::string& key)
{
    // An unsaved password still takes up its line, as an empty one, so the item file stays on the
    // third.
    const auto scrambled =
        savePassword ? EncodePassword(fp::utf8ToAnsi(properties.Password), key) : std::string();
    const PropertiesLines lines{fp::utf8ToAnsi(properties.MerchantId), scrambled,
                                fp::utf8ToAnsi(properties.ItemFile),
                                fp::utf8ToAnsi(properties.ItemFileType)};
    fp::writeWorkingFileBytes(workingCopyPath(), encodePropertiesLines(lines));
}

void addWorkingCopyToWeb(const WorkingCopyLock&, fp::Web& web)
{
    web.RootFolder()->Files()->Add(workingCopyPath(), true);
}

StoreProperties readWorkingCopy(const WorkingCopyLock&, const std::string& key)
{
    const auto lines = decodePropertiesLines(fp::readFileBytes(workingCopyPath()));
    StoreProperties properties;
    properties.MerchantId = fp::ansiToUtf8(lines[0]);
    // Unscrambling works on the raw bytes and must come before the conversion to UTF-8, which
    // would change them.
    properties.Password = fp::ansiToUtf8(DecodePassword(lines[1], key));
    properties.ItemFile = fp::ansiToUtf8(lines[2]);
    properties.ItemFileType = fp::ansiToUtf8(lines[3]);
    return properties;
}

StoreProperties fetchProperties(const fp::Web& web, const std::string& key)
{
    const auto url = web.Url();
    const auto path = workingCopyPath();
    if (isDiskWeb(url)) {
        const WorkingCopyLock lock;
        // Removed first, so that a failed read of the web's file cannot leave another web's values
        // behind.
        removeOldWorkingCopy(path);
        fp::writeWorkingFileBytes(path, fp::readFileBytes(diskWebFolder(url) + "/" + kPropertiesFileName));
        return readWorkingCopy(lock, key);
    }
    // The download finishes before the lock is taken, so a slow server does not hold up other
    // users of the folder. The added line end closes a last line that lacks one; if the answer
    // already ends with one, this makes a fifth, empty line that decoding ignores.
    const auto text = TempForm().Inet1.OpenURL(serverFileAddress(url)) + kLineEnd;
    const WorkingCopyLock lock;
    fp::writeWorkingFileBytes(path, text);
    return readWorkingCopy(lock, key);
}

} // namespace tolvari::store
