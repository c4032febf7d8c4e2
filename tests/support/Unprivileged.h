#pragma once
// Root reads and writes whatever the permission bits say, so a test that
// needs them to bite runs itself again in a child without privileges (as
// nobody, through util-linux's setpriv) and takes the child's verdict.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace zenotest {

struct UnprivilegedRun {
    bool possible = true; // false: no way to drop privileges here
    bool passed = false;
    std::string printed;
};

// Runs this test program's `testName` (Suite.Name) as nobody.
inline UnprivilegedRun runUnprivileged(const char* testName)
{
    UnprivilegedRun run;
    const QString setpriv = QStringLiteral("/usr/bin/setpriv");
    if (!QFileInfo(setpriv).isExecutable()) {
        run.possible = false;
        return run;
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                          QFile::symLinkTarget("/proc/self/exe"), QString("--gtest_filter=") + testName});
    const bool finished = child.waitForStarted() && child.waitForFinished(60000);
    const QByteArray printed = child.readAll();
    run.printed = printed.toStdString();
    // Ran and passed there, rather than being skipped.
    run.passed = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
                 && printed.contains(QByteArray("[       OK ] ") + testName);
    return run;
}

} // namespace zenotest

// First statement of a test whose expectations need permission bits: as
// root, the test is run again without privileges and ends here with that
// run's verdict.
#define ZENO_RUN_WITHOUT_PRIVILEGES(testName)                                                                       \
    if (::geteuid() == 0) {                                                                                         \
        const zenotest::UnprivilegedRun unprivileged = zenotest::runUnprivileged(testName);                         \
        if (!unprivileged.possible)                                                                                 \
            GTEST_SKIP() << "running as root, where permission bits stop nothing, and /usr/bin/setpriv "            \
                            "(util-linux) is missing to drop privileges";                                           \
        EXPECT_TRUE(unprivileged.passed) << unprivileged.printed;                                                   \
        return;                                                                                                     \
    }
