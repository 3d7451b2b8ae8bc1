#pragma once
// An event with arguments, raised by an outside service. Handlers subscribe and stay
// until removed by the id they were given.
#include <cstddef>
#include <functional>
#include <vector>

namespace lamplight {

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
            if (it->id == id) { handlers_.erase(it); return; }
    }
    // Calls every handler subscribed when the raise began.
    void Raise(const Args&... args) {
        auto copy = handlers_;
        for (auto& h : copy) h.fn(args...);
    }
    size_t count() const { return handlers_.size(); }

private:
    struct Entry { int id; Handler fn; };
    std::vector<Entry> handlers_;
    int lastId_ = 0;
};

}  // namespace lamplight
