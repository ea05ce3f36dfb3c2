#pragma once
// Sign-in to web servers: the user name and password for an origin ("http://127.0.0.1:8080"),
// asked once per origin and kept for the process; with "Remember" also kept in the per-user
// registry, the password protected by the platform's secret protection.
#include <memory>
#include <optional>
#include <string>

namespace fp {

struct Credentials {
    std::string user;
    std::string password;
};

struct CredentialsAnswer {
    Credentials credentials;
    bool remember = false;
};

class CredentialsService {
public:
    virtual ~CredentialsService() = default;
    // Asks for the origin's user name and password, saying so when the server refused the last
    // ones given; nullopt when the user cancels.
    virtual std::optional<CredentialsAnswer> ask(const std::string& origin, const std::string& realm,
                                                 bool lastRefused) = 0;
};

CredentialsService& credentialsDialog();
void setCredentialsService(std::unique_ptr<CredentialsService>);
// The small dialog (user name, password, "Remember"); needs a running QApplication.
std::unique_ptr<CredentialsService> makeGuiCredentialsDialog();
// Takes queued answers and records each question as a "credentials" event naming the origin and
// whether the last credentials were refused.
std::unique_ptr<CredentialsService> makeAutomationCredentialsDialog();

// Queues the answer the next question takes (nullopt: cancel); with none queued it is cancelled.
void queueCredentialsAnswer(std::optional<CredentialsAnswer> answer);

// The credentials known for the origin: those given in this process, else remembered ones.
std::optional<Credentials> knownCredentials(const std::string& origin);
// Keeps an answer for the process, and in the registry when it says "Remember".
void keepCredentials(const std::string& origin, const CredentialsAnswer& answer);
// Forgets the origin's credentials (the server refused them).
void forgetCredentials(const std::string& origin);

// The registry key under which an origin's credentials are remembered.
std::string credentialsKey(const std::string& origin);

} // namespace fp
