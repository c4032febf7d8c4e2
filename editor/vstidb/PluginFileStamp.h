#pragma once
// What the database remembers of a plug-in to tell whether it changed: the
// newest modification time anywhere inside it and the sum of its regular
// files' sizes. One walk gives both.

#include <QString>

namespace vstidb {

// How far the walk through a bundle goes. A plug-in bundle is a few levels
// and a few hundred entries deep; the bounds only matter for a path that
// names something else (a whole folder tree), which must not cost a walk of
// the disk. Beyond them the measure is still the same for the same tree.
inline constexpr int PluginWalkMaxDepth = 16;
inline constexpr int PluginWalkMaxEntries = 20000;

struct PluginStamp {
    bool exists = false;
    QString time; // yyyy-MM-ddTHH:mm:ss, local time; empty when it does not exist
    qint64 size = -1;
};

// A link naming the plug-in is followed; links inside it are not.
PluginStamp measurePlugin(const QString& path);

} // namespace vstidb
