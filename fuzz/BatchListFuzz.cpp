// libFuzzer target: any bytes as a batch list. Every kept line names three non-empty files or
// says why not, and nothing else happens.

#include "cli/BatchList.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const BatchLine& line : ParseBatchList(text))
    {
        const bool named = !line.image.empty() && !line.mask.empty() && !line.out.empty();
        if (line.error.empty() != named || line.number < 1)
            __builtin_trap();
        for (const std::string* field : {&line.image, &line.mask, &line.out})
            for (const char c : *field)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                    __builtin_trap();
    }
    return 0;
}
