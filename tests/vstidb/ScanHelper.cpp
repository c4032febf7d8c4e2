// A second program for the scan tests, standing in for another editor:
//   hold <folder>     takes the data folder's lock and waits to be killed;
//   die <folder>      takes it and dies at once without giving it back, as
//                     an editor that crashes in the middle of a scan;
//   run <program>     runs a tool the way a scan does and waits to be killed
//                     (to see that the tool dies with it).

#include "editor/vstidb/PluginScan.h"
#include "editor/vstidb/ToolProcess.h"

#include <cstdio>
#include <cstring>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3) return 2;
    const QString argument = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(argv[1], "run") == 0) {
        vstidb::runTool(argument, {}, 600000);
        return 0;
    }
    auto* lock = new vstidb::DataFolderLock(argument);
    if (!lock->tryLock(nullptr)) return 1;
    std::puts("locked");
    std::fflush(stdout);
    if (std::strcmp(argv[1], "die") == 0) ::_exit(0);
    for (;;) ::pause();
}
