// Feeds arbitrary text to the level code decoder. A code that decodes must be the one
// code of its level: encoding the decoded level gives back exactly the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "rules/ShareCode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view code(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto level = lamplight::DecodeShareCode(code, &error);
    if (!level) {
        if (error.empty()) std::abort();
        return 0;
    }
    auto again = lamplight::EncodeShareCode(*level, &error);
    if (!again || *again != code) std::abort();
    return 0;
}
