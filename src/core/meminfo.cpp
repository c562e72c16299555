/*
 * Reads /proc/meminfo line by line until one matches, then scales its KiB to bytes; -1 also covers
 * an unopenable file.
 */
#include "core/meminfo.h"

#include <cstdio>

namespace velmora {

double availableMemory()
{
    std::FILE *f = std::fopen("/proc/meminfo", "r");
    if (!f)
        return -1;
    double kib = -1;
    char line[256];
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "MemAvailable: %lf kB", &kib) == 1)
            break;
    std::fclose(f);
    return kib < 0 ? -1 : kib * 1024.0;
}

} // namespace velmora
