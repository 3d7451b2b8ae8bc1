#pragma once
// Force-included into every source of the browser build: fills two C++20 library gaps of
// the Emscripten toolchain's libc++ 14, std::atomic<std::shared_ptr<T>> and
// std::make_shared<T[]>(n), and std::to_chars for float. That build has no threads, so
// plain operations are atomic.
#include <atomic>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <type_traits>
#include <utility>

#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000 && !defined(__EMSCRIPTEN_PTHREADS__)
namespace std {

template <class T>
struct atomic<shared_ptr<T>> {
    atomic() noexcept = default;
    atomic(shared_ptr<T> value) noexcept : value_(std::move(value)) {}
    atomic(const atomic&) = delete;
    atomic& operator=(const atomic&) = delete;

    shared_ptr<T> load(memory_order = memory_order_seq_cst) const noexcept { return value_; }
    void store(shared_ptr<T> value, memory_order = memory_order_seq_cst) noexcept { value_ = std::move(value); }
    shared_ptr<T> exchange(shared_ptr<T> value, memory_order = memory_order_seq_cst) noexcept {
        std::swap(value_, value);
        return value;
    }
    bool compare_exchange_strong(shared_ptr<T>& expected, shared_ptr<T> desired,
                                 memory_order = memory_order_seq_cst) noexcept {
        // Equal means the same pointer sharing the same ownership.
        if (value_.get() == expected.get() && !value_.owner_before(expected) && !expected.owner_before(value_)) {
            value_ = std::move(desired);
            return true;
        }
        expected = value_;
        return false;
    }
    bool compare_exchange_weak(shared_ptr<T>& expected, shared_ptr<T> desired,
                               memory_order order = memory_order_seq_cst) noexcept {
        return compare_exchange_strong(expected, std::move(desired), order);
    }
    operator shared_ptr<T>() const noexcept { return load(); }
    static constexpr bool is_always_lock_free = false;

private:
    shared_ptr<T> value_;
};

template <class T>
requires is_unbounded_array_v<T> shared_ptr<T> make_shared(size_t count) {
    using Element = remove_extent_t<T>;
    return shared_ptr<T>(unique_ptr<Element[]>(new Element[count]()));
}

// The shortest text that reads back as the same float.
inline to_chars_result to_chars(char* first, char* last, float value) {
    char buf[32];
    int n = 0;
    for (int digits = 1; digits <= 9; ++digits) {
        n = std::snprintf(buf, sizeof buf, "%.*g", digits, double(value));
        if (std::strtof(buf, nullptr) == value) break;
    }
    if (n < 0 || n > last - first) return {last, errc::value_too_large};
    for (int i = 0; i < n; ++i) first[i] = buf[i];
    return {first + n, errc()};
}

}  // namespace std
#endif
