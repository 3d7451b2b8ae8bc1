#pragma once
// Events: handlers subscribe and stay until removed by the id they were given. A raise
// calls every handler subscribed when it began, so handlers may subscribe or leave.
#include <cstddef>
#include <functional>
#include <vector>

namespace engine {

template <class... Args>
class Signal {
public:
    using Handler = std::function<void(const Args&...)>;
    int Subscribe(Handler h) {
        handlers_.push_back({++lastId_, std::move(h)});
        return lastId_;
    }
    void Unsubscribe(int id) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
            if (it->id == id) {
                handlers_.erase(it);
                return;
            }
    }
    void Raise(const Args&... args) {
        auto copy = handlers_;
        for (auto& h : copy) h.fn(args...);
    }
    size_t count() const { return handlers_.size(); }
    void Clear() { handlers_.clear(); }

private:
    struct Entry {
        int id;
        Handler fn;
    };
    std::vector<Entry> handlers_;
    int lastId_ = 0;
};

// The parameterless event.
using Event = Signal<>;

}  // namespace engine
