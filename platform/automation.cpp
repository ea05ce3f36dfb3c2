/*
 * Keeps one process-wide log of events and two first-in, first-out queues of prepared dialog
 * answers. One mutex guards all three, and each function holds it for its whole body, so callers
 * on different threads need no lock of their own.
 */
#include "platform/automation.h"

#include <deque>
#include <mutex>

namespace fp::automation {

namespace {

struct Log {
    std::mutex lock;
    std::vector<nlohmann::json> events;
    std::deque<std::optional<std::string>> fileDialogAnswers;
    std::deque<MsgAnswer> messageBoxAnswers;
};

Log& log()
{
    static Log instance;
    return instance;
}

} // namespace

void recordEvent(nlohmann::json event)
{
    std::lock_guard guard(log().lock);
    log().events.push_back(std::move(event));
}

std::vector<nlohmann::json> takeEvents()
{
    std::lock_guard guard(log().lock);
    // The exchange empties the log under the same lock that reads it, so an event recorded
    // meanwhile falls into the next batch and is not lost.
    return std::exchange(log().events, {});
}

void queueFileDialogAnswer(std::optional<std::string> path)
{
    std::lock_guard guard(log().lock);
    log().fileDialogAnswers.push_back(std::move(path));
}

// The outer optional is empty when nothing was queued; an inner empty one is a queued cancel.
std::optional<std::optional<std::string>> takeFileDialogAnswer()
{
    std::lock_guard guard(log().lock);
    auto& answers = log().fileDialogAnswers;
    if (answers.empty())
        return std::nullopt;
    auto answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

void queueMessageBoxAnswer(MsgAnswer answer)
{
    std::lock_guard guard(log().lock);
    log().messageBoxAnswers.push_back(answer);
}

std::optional<MsgAnswer> takeMessageBoxAnswer()
{
    std::lock_guard guard(log().lock);
    auto& answers = log().messageBoxAnswers;
    if (answers.empty())
        return std::nullopt;
    const MsgAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

} // namespace fp::automation
