#pragma once
// Per-user secret protection: libsodium secretbox under a per-user key kept beside the
// registry ($XDG_CONFIG_HOME/fphost/secret.key, mode 0600, created atomically on first use).
#include <string>

namespace fp {

// Encrypts a UTF-8 text for the current user; the result is printable (base64).
std::string protectSecret(const std::string& plain);
// Decrypts what protectSecret made; raises fp::SecretError for altered data or another key.
std::string unprotectSecret(const std::string& protectedText);

std::string secretKeyPath();

} // namespace fp
