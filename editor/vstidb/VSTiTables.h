#pragma once
// The plug-in database's tables and the values its pieces pass each other.
// `VSTiInfo` owns one `VSTiTables`; host detection, the database file, the
// scan, the preset file and the description files work on it through free
// functions, so each can be tested without the others.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// One automatable parameter: the host's identifier (nine characters, the kind
// digit and eight lower-case hexadecimal digits) and its name path (groups
// outermost first, the parameter's own name last).
struct VSTiParameter {
    QString remoteTagID;
    QStringList namePath;
    friend bool operator==(const VSTiParameter&, const VSTiParameter&) = default;
};

// Where an instrument comes from. `path` is the plug-in file or bundle
// (absolute), empty for the built-in pseudo-instruments; `version` is 2 or 3,
// 0 for a pseudo-instrument.
struct VSTiFileInfo {
    QString path;
    int version = 0;
    friend bool operator==(const VSTiFileInfo&, const VSTiFileInfo&) = default;
};

// Remote tag ID -> name path, per instrument: keeps IDs unique and answers
// name look-ups.
using VSTiParameterMap = QHash<QString, QStringList>;

struct VSTiTables {
    // All three keyed by instrument name.
    QHash<QString, QList<VSTiParameter>> parameterLists;
    QHash<QString, VSTiParameterMap> parameterMaps;
    QHash<QString, VSTiFileInfo> fileRecords;
    // The names offered to the user, rebuilt after every scan.
    QStringList instrumentList;

    // Forgets the three tables (not the instrument list), as choosing another
    // host edition does before its database is loaded.
    void clearTables()
    {
        parameterLists.clear();
        parameterMaps.clear();
        fileRecords.clear();
    }
};

namespace vstidb {

// What the scan learnt of one instrument (the editor's side of the info
// finder's records).
struct SVSTiParameterInfo {
    QString remoteTagID;
    QString name;
    QStringList groups; // outermost first
};

struct SVSTiInfo {
    QString name;
    QString path; // the plug-in file or bundle that was examined
    bool isVST2 = false;
    QList<SVSTiParameterInfo> parameters;
};

// What one scan hands to the result entry, besides its records.
struct ScanResults {
    QList<SVSTiInfo> records;
    // Instrument -> the ".vstxml" description found for it during the scan.
    QHash<QString, QString> descriptionFiles;
    // Instruments whose description lies beside the plug-in file (merged,
    // not filtered).
    QStringList besideThePlugin;
};

} // namespace vstidb

// Everything the database takes from the computer it runs on, with the
// defaults of a Linux system. Tests point every root at a temporary tree.
struct VSTiHostEnvironment {
    // An edition of a host is present when <applicationsRoot>/<application
    // name> is a searchable folder and one of its settings files is readable.
    QString applicationsRoot = QStringLiteral("/opt");
    // The hosts' settings live in <configHome>/<application name>/.
    QString configHome; // $XDG_CONFIG_HOME, else ~/.config
    QString homeDir;
    // VST 3 folders every edition of a host also loads from, after the
    // bundle's own "vst3" folder.
    QStringList systemVST3Folders;
    // The folders of the "Linux Plug-in Folders" edition, user folders
    // first: from $VST_PATH and $LXVST_PATH (or the usual defaults) and from
    // $VST3_PATH (or the usual defaults).
    QStringList linuxVST2Folders;
    QStringList linuxVST3Folders;
    // Where the host maker's component instruments are installed.
    QString componentsFolder = QStringLiteral("/opt/Osterby/Components");
    // The info finder tool, and how long one plug-in may take.
    QString toolPath;
    int toolTimeoutMs = 60000;

    // The environment of this process, with the tool in `resourcesDir`.
    static VSTiHostEnvironment fromSystem(const QString& resourcesDir);
};
