// libFuzzer target: project-file bytes read in place, as opening a project reads
// them: the outer archive, each stored entry's CRC-32, and each stored entry read
// again as an inner archive of its own.
#include "zip/view.h"

#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    try {
        const velmora::zip::ArchiveView outer(std::as_bytes(std::span(data, size)), "fuzz");
        outer.verify();
        for (const auto &entry : outer.entries()) {
            if (!entry.stored()) continue;
            try {
                const velmora::zip::ArchiveView inner(outer.data(entry), "inner");
                inner.verify();
                for (const auto &member : inner.entries())
                    if (member.stored()) (void)inner.data(member);
            } catch (const std::exception &) {
            }
        }
    } catch (const std::exception &) {
    }
    return 0;
}
