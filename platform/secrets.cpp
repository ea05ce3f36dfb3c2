/*
 * Encrypts short texts under a key file that belongs to the current user, and decrypts them again.
 * Both directions first fetch the key, which is read from disk on each call, checked for privacy
 * and size, and made only when the file does not exist. The sealed bytes are the nonce, then the
 * authentication tag and the ciphertext, carried as base64 text. Failures in the key file's
 * handling or in opening a text reach the caller as SecretError.
 */
#include "platform/secrets.h"

#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/fd_io.h"
#include "platform/fs_util.h"
#include "platform/install.h"
#include "platform/private_files.h"

#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fp {

namespace {

using Key = std::vector<unsigned char>;

// One wording serves for empty, malformed, too short and unauthentic input, since a failed tag
// check cannot tell altered data from another key.
constexpr const char* kTamperedMessage =
    "The protected value could not be unprotected: it was altered or made under another key";

// The static runs sodium_init once, even with several threads; a negative result is kept, so later
// calls throw as well.
void initSodium()
{
    static const int ready = sodium_init();
    if (ready < 0)
        throw SecretError("The secret protection library could not be started");
}

[[noreturn]] void refuseKey(const std::string& path, const std::string& why)
{
    throw SecretError("The secret key file " + path + " is refused: " + why);
}

// A key that another user could have read, or that leads elsewhere, protects nothing.
void checkKeyIsPrivate(int fd, const std::string& path)
{
    // The open descriptor is examined, not the path, so the file checked is the file read even if
    // the path is renamed meanwhile.
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw SecretError("The secret key file " + path + " could not be read: " + detail::errnoText(errno));
    if (!S_ISREG(info.st_mode))
        refuseKey(path, "it is not a plain file");
    if (info.st_uid != ::geteuid())
        refuseKey(path, "it belongs to another user");
    // Tests the group and other bits alone: 0640 & 077 leaves 040 and is refused, while 0600 and
    // 0400 both pass.
    if ((info.st_mode & 077) != 0)
        refuseKey(path, "other users may read it (its mode must be 0600)");
}

// Reads the key file; an empty key when there is none.
Key readKey(const std::string& path)
{
    // O_NOFOLLOW makes a link as the last path component fail with ELOOP, and O_NONBLOCK keeps a
    // FIFO in the key's place from blocking the open.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        // Only a missing file yields the empty key that makes userKey create one; other failures
        // throw, so an existing key that is refused is not taken for a missing one.
        if (errno == ENOENT)
            return {};
        if (errno == ELOOP)
            refuseKey(path, "it is a symbolic link");
        throw SecretError("The secret key file " + path + " could not be read: " + detail::errnoText(errno));
    }
    checkKeyIsPrivate(file.get(), path);
    // The spare byte exposes oversized files: a 33-byte or longer file fills the buffer and fails
    // the size check below, without being read to its end.
    Key key(crypto_secretbox_KEYBYTES + 1);
    std::size_t got = 0;
    while (got < key.size()) {
        const ssize_t n = ::read(file.get(), key.data() + got, key.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw SecretError("The secret key file " + path + " could not be read: " + detail::errnoText(errno));
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got != crypto_secretbox_KEYBYTES)
        throw SecretError("The secret key file " + path + " is not a key: it must hold exactly " +
                          std::to_string(crypto_secretbox_KEYBYTES) + " bytes");
    key.resize(got);
    return key;
}

// The key file's message for a failed step of its creation.
std::string keyCreationError(const std::string& path, const ReplaceError& error)
{
    const char* what = error.step == ReplaceError::Step::Write ? "written" : "created";
    return "The secret key file " + path + " could not be " + what + ": " + detail::errnoText(error.systemError);
}

// Writes a fresh key under a temporary name and links it into place, never replacing a key
// that another process made first; either way the key on disk is the one to use.
void createKey(const std::string& path)
{
    try {
        preparePrivateFolder(detail::folderOf(path));
    } catch (const FileError& error) {
        throw SecretError("The secret key file " + path + " could not be created: " + error.what());
    }
    Key key(crypto_secretbox_KEYBYTES);
    crypto_secretbox_keygen(key.data());
    try {
        AtomicFile file(path, 0600);
        file.write({reinterpret_cast<const char*>(key.data()), key.size()});
        // The bytes are already written to the temporary file, so memory is wiped before the link
        // step.
        sodium_memzero(key.data(), key.size());
        file.createTarget();
    } catch (const ReplaceError& error) {
        sodium_memzero(key.data(), key.size());
        throw SecretError(keyCreationError(path, error));
    }
}

Key userKey()
{
    initSodium();
    const std::string path = secretKeyPath();
    Key key = readKey(path);
    if (!key.empty())
        return key;
    createKey(path);
    // Reading back, instead of returning the generated key, picks up the winner's key when two
    // processes create it at once.
    return readKey(path);
}

} // namespace

std::string secretKeyPath()
{
    return configHome() + "/fphost/secret.key";
}

std::string protectSecret(const std::string& plain)
{
    Key key = userKey();
    // For an 8-byte text: 24 nonce + 16 tag + 8 = 48 bytes, which become 64 base64 characters.
    std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
    unsigned char* nonce = sealed.data();
    // A nonce must not repeat under one key, so each call draws a new one; it is not secret and
    // travels in front.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce,
                          key.data());
    sodium_memzero(key.data(), key.size());
    constexpr int variant = sodium_base64_VARIANT_ORIGINAL;
    std::string text(sodium_base64_ENCODED_LEN(sealed.size(), variant), '\0');
    sodium_bin2base64(text.data(), text.size(), sealed.data(), sealed.size(), variant);
    text.resize(text.size() - 1); // the terminating NUL
    return text;
}

std::string unprotectSecret(const std::string& protectedText)
{
    Key key = userKey();
    if (protectedText.empty())
        throw SecretError(kTamperedMessage);
    std::vector<unsigned char> sealed(protectedText.size());
    std::size_t sealedSize = 0;
    // With no ignored characters and no end pointer, decoding succeeds only if the whole text is
    // base64. The minimum size keeps the two subtractions below from wrapping.
    if (sodium_base642bin(sealed.data(), sealed.size(), protectedText.data(), protectedText.size(),
                          nullptr, &sealedSize, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        sealedSize < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        throw SecretError(kTamperedMessage);
    const unsigned char* nonce = sealed.data();
    const std::size_t cipherSize = sealedSize - crypto_secretbox_NONCEBYTES;
    std::string plain(cipherSize - crypto_secretbox_MACBYTES, '\0');
    // The tag is verified before anything is decrypted, so plain is returned only when the result
    // is 0.
    const int opened = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                                  nonce + crypto_secretbox_NONCEBYTES, cipherSize,
                                                  nonce, key.data());
    sodium_memzero(key.data(), key.size());
    if (opened != 0)
        throw SecretError(kTamperedMessage);
    return plain;
}

} // namespace fp
