/*
 * Keeps the editor's preferences in a QSettings of the native format for the user: working folder,
 * port name, host name, window flags and position, and zoom. Numbers go through readInt, which
 * also accepts them stored as text, and writeInt, which leaves a value that already matches
 * untouched. Reads check what they find: a folder that is gone falls back to the documents folder,
 * an unknown host to the first listed one, and a zoom to its nearest step. Nothing reaches the
 * store until sync() or QSettings' own flush.
 */
#include "editor/app/EditorSettings.h"

#include "editor/app/EditorConstants.h"
#include "editor/app/EditorFolders.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <cstdlib>

EditorSettings::EditorSettings()
    : m_settings(QSettings::NativeFormat, QSettings::UserScope,
                 QLatin1String(SettingOrganisation), QLatin1String(SettingName))
{
}

QString EditorSettings::getWorkingFolder() const
{
    const QVariant stored = m_settings.value(QLatin1String(SettingWorkingFolder));
    const QString path = stored.toString();
    if (!path.isEmpty() && QDir::isAbsolutePath(path)) {
        const QFileInfo info(path);
        if (info.exists() && info.isDir())
            return QDir::cleanPath(info.absoluteFilePath());
    }
    return documentsDirectoryPath();
}

// A path naming an existing folder is kept as it is; any other path, such as a chosen file
// "/x/y.syx", gives its containing folder "/x". False when that folder does not exist, and the
// stored value stays.
bool EditorSettings::setWorkingFolder(const QString& chosenPath)
{
    if (chosenPath.isEmpty())
        return false;
    const QFileInfo chosen(chosenPath);
    const QString folder = (chosen.exists() && chosen.isDir()) ? chosen.absoluteFilePath()
                                                               : chosen.absolutePath();
    const QFileInfo info(folder);
    if (!info.exists() || !info.isDir())
        return false;
    m_settings.setValue(QLatin1String(SettingWorkingFolder), QDir::cleanPath(info.absoluteFilePath()));
    return true;
}

QString EditorSettings::getPortName() const
{
    return m_settings.value(QLatin1String(SettingPortName)).toString();
}

void EditorSettings::setPortName(const QString& name)
{
    m_settings.setValue(QLatin1String(SettingPortName), name);
}

// A stored name counts only when it is OtherDAW or appears in dawList. Otherwise the first
// non-empty entry that is not OtherDAW is used, and OtherDAW when there is none.
QString EditorSettings::getDAWName(const QStringList& dawList) const
{
    const QString other = QLatin1String(OtherDAW);
    const QString stored = m_settings.value(QLatin1String(SettingDAWName)).toString();
    if (!stored.isEmpty() && (stored == other || dawList.contains(stored)))
        return stored;
    for (const QString& host : dawList) {
        if (!host.isEmpty() && host != other)
            return host;
    }
    return other;
}

void EditorSettings::setDAWName(const QString& name)
{
    m_settings.setValue(QLatin1String(SettingDAWName), name);
}

// A stored " 125 " reads as 125. A missing key or non-numeric text gives nullopt.
std::optional<int> EditorSettings::readInt(const char* key) const
{
    const QVariant value = m_settings.value(QLatin1String(key));
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const int n = value.toString().trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

// Only a stored 1 is true; 0, 2 or a missing key read as false.
bool EditorSettings::readFlag(const char* key) const
{
    const std::optional<int> value = readInt(key);
    return value && *value == 1;
}

bool EditorSettings::getWindowOnTop() const
{
    return readFlag(SettingWindowOnTop);
}

void EditorSettings::writeInt(const char* key, int value)
{
    // The window's state is stored at every close; a store that already
    // reads so is not rewritten (a rewrite waits for the disk twice).
    if (readInt(key) != value)
        m_settings.setValue(QLatin1String(key), value);
}

void EditorSettings::setWindowOnTop(bool on)
{
    writeInt(SettingWindowOnTop, on ? 1 : 0);
}

bool EditorSettings::getWindowShrink() const
{
    return readFlag(SettingWindowShrink);
}

void EditorSettings::setWindowShrink(bool small)
{
    writeInt(SettingWindowShrink, small ? 1 : 0);
}

// Both coordinates must be readable: one alone gives no position.
std::optional<QPoint> EditorSettings::getWindowPosition() const
{
    const std::optional<int> x = readInt(SettingWindowX);
    const std::optional<int> y = readInt(SettingWindowY);
    if (!x || !y)
        return std::nullopt;
    return QPoint(*x, *y);
}

void EditorSettings::setWindowPosition(const QPoint& position)
{
    writeInt(SettingWindowX, position.x());
    writeInt(SettingWindowY, position.y());
}

// Only a strictly smaller distance replaces best, so on a tie the earlier step wins. Zero,
// negative, NaN and infinite inputs give the first step.
int nearestZoom(double percent)
{
    if (!(percent > 0) || !std::isfinite(percent))
        return EditorZoomSteps.front();
    int best = EditorZoomSteps.front();
    for (int step : EditorZoomSteps)
        if (std::abs(step - percent) < std::abs(best - percent))
            best = step;
    return best;
}

// 96 dpi maps to 100 percent and 144 dpi to 150, each then rounded to the nearest step.
int zoomForLogicalDpi(double dotsPerInch)
{
    return nearestZoom(dotsPerInch / 96.0 * 100.0);
}

// A stored value that is not a step reads as its nearest step; nullopt only when nothing readable
// is stored.
std::optional<int> EditorSettings::getZoom() const
{
    const std::optional<int> stored = readInt(SettingZoom);
    if (!stored)
        return std::nullopt;
    return nearestZoom(*stored);
}

void EditorSettings::setZoom(int percent)
{
    writeInt(SettingZoom, nearestZoom(percent));
}

// chooseZoom calls this before closing, so the new zoom is on disk when the editor starts again.
void EditorSettings::sync()
{
    m_settings.sync();
}

QString EditorSettings::fileName() const
{
    return m_settings.fileName();
}
