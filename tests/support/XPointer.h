#pragma once
// The real X server tests move the pointer with xdotool, run as a child
// process while this thread's event loop keeps going, so the events it
// causes (a drag's own loop included) are delivered as they come.

#include "Environment.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>

namespace zeno::test {

// Runs `tool` to its end within `timeoutMs`; true when it exited with 0.
inline bool runWhileEventsGoOn(const QString& tool, const QStringList& arguments, int timeoutMs,
                               QString* output = nullptr)
{
    QProcess process;
    process.start(tool, arguments);
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs))
        return false;
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace zeno::test

// Use in a fixture's SetUp: skips (fails under CI) without the X server the
// x_server fixture starts or without xdotool; else `path` names xdotool.
#define ZENO_REQUIRE_X_SERVER_AND_XDOTOOL(path)                                                               \
    do {                                                                                                      \
        ZENO_REQUIRE_ENVIRONMENT(QGuiApplication::platformName() == QLatin1String("xcb"),                    \
                                 "an X server on DISPLAY (the x_server fixture starts Xvfb, Debian package xvfb)"); \
        (path) = QStandardPaths::findExecutable(QStringLiteral("xdotool"));                                   \
        ZENO_REQUIRE_ENVIRONMENT(!(path).isEmpty(), "xdotool (Debian package xdotool)");                      \
    } while (0)
