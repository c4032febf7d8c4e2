#pragma once
// Plug-ins that an examination left with nothing: no instrument recorded and
// not listed as a non-instrument either (a bundle the tool hands to the
// preset file that the preset file does not know, an exit code the editor
// does not know, a plug-in whose instruments were all dropped). Without this
// list they would be loaded again on every scan. An entry holds only while
// the plug-in stays as it was; Full Scan and Update forget the list.

#include <QHash>
#include <QString>

namespace vstidb {

inline constexpr const char* UnusableListFileName = "NotUsableList.txt";

// What a plug-in looks like on disk: the newest modification time anywhere
// inside it and the sum of its regular files' sizes (links not followed,
// the walk bounded).
struct PluginStamp {
    qint64 newestMSecs = -1;
    qint64 size = -1;
    friend bool operator==(const PluginStamp&, const PluginStamp&) = default;
};
PluginStamp pluginStamp(const QString& path);

class UnusableList {
public:
    explicit UnusableList(const QString& appDataDir);

    // Reads the file; entries whose plug-in changed or vanished are dropped.
    void load();
    // True when the plug-in at `path` is listed and unchanged since.
    bool contains(const QString& path) const;
    // Adds (or renews) the entry and rewrites the file atomically. Paths with
    // control characters are refused: one line must stay one entry.
    bool add(const QString& path);

    QString filePath() const { return m_filePath; }

private:
    QString m_filePath;
    QHash<QString, PluginStamp> m_entries;
};

// Forgets the list (Full Scan, Update).
bool forgetUnusablePlugins(const QString& appDataDir);

// True for a text with a character below 0x20 or 0x7f: such a path cannot be
// kept one to a line, nor written into the database's XML.
bool hasControlCharacters(const QString& text);

} // namespace vstidb
