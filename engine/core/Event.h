#pragma once
// A parameterless event: handlers subscribe and unsubscribe by the id they were given.
#include <functional>
#include <vector>

namespace engine {

class Event {
public:
    using Handler = std::function<void()>;
    int Subscribe(Handler h) {
        handlers_.push_back({++lastId_, std::move(h)});
        return lastId_;
    }
    void Unsubscribe(int id) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
            if (it->id == id) { handlers_.erase(it); return; }
    }
    // Calls every handler subscribed when the raise began.
    void Raise() {
        auto copy = handlers_;
        for (auto& h : copy) h.fn();
    }
    size_t count() const { return handlers_.size(); }
    void Clear() { handlers_.clear(); }

private:
    struct Entry { int id; Handler fn; };
    std::vector<Entry> handlers_;
    int lastId_ = 0;
};

}  // namespace engine
