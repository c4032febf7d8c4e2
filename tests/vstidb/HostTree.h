#pragma once
// A computer in a temporary folder: installed host applications, their
// settings files and plug-in folders, and the environment that points at
// them.

#include "editor/vstidb/VSTiTables.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace hoststest {

class HostTree {
public:
    HostTree()
    {
        env.applicationsRoot = path("apps");
        env.configHome = path("config");
        env.homeDir = path("home");
        env.systemVST3Folders = {QStringLiteral("/usr/local/lib/vst3"), QStringLiteral("/usr/lib/vst3")};
        // Named but not made: the Linux edition is absent unless a test makes one.
        env.linuxVST2Folders = {path("home/.vst"), path("usr/lib/vst")};
        env.linuxVST3Folders = {path("home/.vst3"), path("usr/lib/vst3")};
        QDir().mkpath(env.applicationsRoot);
        QDir().mkpath(env.configHome);
    }

    QString root() const { return m_dir.path(); }
    QString path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

    QString makeFolder(const QString& relative) const
    {
        QDir().mkpath(path(relative));
        return path(relative);
    }

    QString writeFile(const QString& relative, const QByteArray& contents) const
    {
        const QString full = path(relative);
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile file(full);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(contents);
        return full;
    }

    void installApplication(const QString& name) const { makeFolder(QStringLiteral("apps/") + name); }

    QString writeSettings(const QString& application, const QString& fileName, const QByteArray& contents) const
    {
        return writeFile(QStringLiteral("config/") + application + QLatin1Char('/') + fileName, contents);
    }

    VSTiHostEnvironment env;

private:
    QTemporaryDir m_dir;
};

// A settings file as the host writes it: one plug-in manager item whose
// folder records are (Path, Name) pairs.
inline QByteArray settingsXml(const std::vector<std::pair<QString, QString>>& folders)
{
    QByteArray objects;
    for (const auto& [parent, name] : folders) {
        objects += "<obj class=\"FNPath\" ID=\"1\"><string name=\"Name\" value=\"" + name.toUtf8() +
                   "\" wide=\"true\"/><string name=\"Path\" value=\"" + parent.toUtf8() +
                   "\" wide=\"true\"/></obj>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<Vst2xPlugins><list name=\"Entries\" type=\"list\"><item>"
           "<string name=\"Group\" value=\"Vst2xPlugManager\"/>"
           "<member name=\"Values\"><member name=\"PathList\"><list name=\"paths\" type=\"obj\">\n" +
           objects + "</list></member></member></item></list></Vst2xPlugins>\n";
}

} // namespace hoststest
