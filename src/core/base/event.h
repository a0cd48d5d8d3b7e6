#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kmenak {

// Ends a subscription to an Event when destroyed (or reset); harmless when
// the event is gone first.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset()
    {
        if (cancel_)
            std::exchange(cancel_, {})();
    }

private:
    std::function<void()> cancel_;
};

// Something that happens to an object, told to every subscriber in the order
// they subscribed. A handler may subscribe or unsubscribe others while it
// runs; one removed meanwhile is not called. An exception from a handler
// ends the notification and reaches whoever caused the event.
class Event {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    [[nodiscard]] Subscription subscribe(std::function<void()> handler)
    {
        auto entry = std::make_shared<Entry>(Entry{std::move(handler), true});
        handlers_->push_back(entry);
        std::weak_ptr<List> list = handlers_;
        std::weak_ptr<Entry> weakEntry = entry;
        return Subscription([list, weakEntry] {
            const auto l = list.lock();
            const auto e = weakEntry.lock();
            if (!l || !e)
                return;
            e->live = false;
            std::erase(*l, e);
        });
    }

    void operator()() const
    {
        if (handlers_->empty())
            return;
        const List snapshot = *handlers_;
        for (const auto& entry : snapshot)
            if (entry->live)
                entry->handler();
    }

private:
    struct Entry {
        std::function<void()> handler;
        bool live;
    };
    using List = std::vector<std::shared_ptr<Entry>>;
    std::shared_ptr<List> handlers_ = std::make_shared<List>();
};

} // namespace kmenak
