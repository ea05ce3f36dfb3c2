#pragma once
// Event sources with connected sinks; a connection ends when its holder releases it.
#include <functional>
#include <memory>
#include <vector>

namespace fp {

// Holds one sink connected to a source. Destroying or resetting it disconnects the sink.
class Connection {
public:
    Connection() = default;
    explicit Connection(std::shared_ptr<void> token) : token_(std::move(token)) {}
    void reset() { token_.reset(); }
    bool connected() const { return token_ != nullptr; }

private:
    std::shared_ptr<void> token_;
};

// A source of one event. Sinks are called in the order they connected; a sink
// disconnected while the event is raised is not called afterwards.
template <typename... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;

    Connection connect(Handler handler)
    {
        auto slot = std::make_shared<Handler>(std::move(handler));
        slots_.push_back(slot);
        return Connection(slot);
    }

    void raise(Args... args)
    {
        std::vector<std::shared_ptr<Handler>> live;
        for (auto& weak : slots_)
            if (auto slot = weak.lock())
                live.push_back(slot);
        slots_.clear();
        for (auto& slot : live)
            slots_.push_back(slot);
        for (auto& slot : live)
            if (slot.use_count() > 1) // still held by its connection
                (*slot)(args...);
    }

    bool hasSinks() const
    {
        for (auto& weak : slots_)
            if (!weak.expired())
                return true;
        return false;
    }

private:
    std::vector<std::weak_ptr<Handler>> slots_;
};

} // namespace fp
