#pragma once
// The one family of exceptions raised by the host and the platform.
#include <stdexcept>
#include <string>

namespace fp {

// Base of every error the host or the platform raises.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A host object model call failed (no such folder, no page open, refused copy, ...).
class HostError : public Error {
public:
    using Error::Error;
};

// The per-user registry or settings store could not be read or written.
class RegistryError : public Error {
public:
    using Error::Error;
};

// Protected data could not be unprotected (altered, or made under another key).
class SecretError : public Error {
public:
    using Error::Error;
};

// A text could not be converted to or from the ANSI code page.
class EncodingError : public Error {
public:
    using Error::Error;
};

// A file could not be read or written.
class FileError : public Error {
public:
    using Error::Error;
};

// A file could not be replaced whole: also which step failed and the system's error, for a
// caller that words the message its own way.
class ReplaceError : public FileError {
public:
    enum class Step { Create, Write, Place };
    ReplaceError(const std::string& message, Step step, int systemError)
        : FileError(message), step(step), systemError(systemError)
    {
    }
    Step step;
    int systemError;
};

// A URL fetch failed (connection, time-out, size cap, or a non-2xx answer).
class FetchError : public Error {
public:
    using Error::Error;
};

} // namespace fp
