#include "editor/app/FontWarmUp.h"

#include <fontconfig/fontconfig.h>

std::future<void> warmUpFontConfiguration()
{
    // FcInit may be called from any thread; the toolkit's own call then
    // finds the configuration loaded.
    return std::async(std::launch::async, [] { FcInit(); });
}
