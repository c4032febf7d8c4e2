// Takes the data folder's lock of the folder given and then either waits
// to be killed ("hold") or dies at once without giving the lock back
// ("die"), as an editor that crashes in the middle of a scan.

#include "editor/vstidb/PluginScan.h"

#include <cstdio>
#include <cstring>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3) return 2;
    auto* lock = new vstidb::DataFolderLock(QString::fromLocal8Bit(argv[1]));
    if (!lock->tryLock(nullptr)) return 1;
    std::puts("locked");
    std::fflush(stdout);
    if (std::strcmp(argv[2], "die") == 0) ::_exit(0);
    for (;;) ::pause();
}
