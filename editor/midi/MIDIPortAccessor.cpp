/*
 * Keeps, per direction, a map from lasting port identities (QUuid) to encoded names
 * "number;identifier", and rebuilds it from the service's current ports and the identities saved
 * in the settings. updatePortInfo reads the saved name and identity lists, gives each current port
 * the identity remembered for its identifier or a new one, and writes the lists back only when
 * they changed. The lookups read only the maps filled by the last update. A process-wide atomic
 * counter records port-change announcements for anyone polling for devices.
 */
#include "editor/midi/MIDIPortAccessor.h"

#include <QSettings>

#include <atomic>
#include <utility>

namespace {

// Index 0 is inputs and index 1 is outputs, matching m_ports and the io argument everywhere.
const char* const kDirectionGroup[2] = {"Input", "Output"};
// Appended to each stored name and stripped again on reading, so a stored identifier compares
// equal to the one the service reports.
const char* const kMarker[2] = {"<[Inp]>", "<[Out]>"};
const char kSettingsRoot[] = "/preferences/SystemPorts/";

std::atomic<std::uint64_t> g_portChanges{0};

QString unknownPortName()
{
    // Multi-argument arg fills %2 and %3 together, giving "0;<unknown port name>"; number 0 is
    // what portID reports for an unknown port.
    return QStringLiteral("%1%2%3").arg(0).arg(PortIDNameAndNumberDelimiter, "<unknown port name>");
}

} // namespace

TMIDIPortAccessor::~TMIDIPortAccessor() = default;

// Sorting goes through a QMap keyed by port number; a name without two non-empty parts is skipped,
// and if two entries share a number the later one in UUID order wins. out is appended to, not
// cleared.
void TMIDIPortAccessor::qUuids(int io, QList<QUuid>& out) const
{
    if (io < 0 || io > 1)
        return;
    QMap<int, QUuid> byNumber;
    for (auto it = m_ports[io].cbegin(); it != m_ports[io].cend(); ++it) {
        const QStringList parts = it.value().split(PortIDNameAndNumberDelimiter, Qt::SkipEmptyParts);
        if (parts.size() < 2)
            continue;
        byNumber[parts.first().toInt()] = it.key();
    }
    for (const QUuid& id : std::as_const(byNumber))
        out.append(id);
}

// Inputs are searched before outputs and the first match wins.
QString TMIDIPortAccessor::encodedName(const QUuid& id) const
{
    if (!id.isNull()) {
        for (const auto& map : m_ports) {
            auto it = map.constFind(id);
            if (it != map.cend())
                return it.value();
        }
    }
    return unknownPortName();
}

QString TMIDIPortAccessor::friendlyName(const QUuid& id) const
{
    // With "0;<unknown port name>" this returns "<unknown port name>"; an identifier that itself
    // holds the delimiter is cut at it.
    const QStringList parts = encodedName(id).split(PortIDNameAndNumberDelimiter);
    return parts.size() > 1 ? parts.at(1) : QString();
}

int TMIDIPortAccessor::portID(const QUuid& id) const
{
    if (id.isNull())
        return 0;
    for (const auto& map : m_ports) {
        auto it = map.constFind(id);
        if (it != map.cend()) {
            bool ok = false;
            // Section 0 is the text before the first delimiter; a non-numeric prefix yields 0.
            const int number = it.value().section(PortIDNameAndNumberDelimiter, 0, 0).toInt(&ok);
            return ok ? number : 0;
        }
    }
    return 0;
}

QStringList TMIDIPortAccessor::getPortList(int io) const
{
    if (io < 0 || io > 1)
        return {};
    return m_ports[io].values();
}

TUniMIDIPortAccessor::~TUniMIDIPortAccessor() = default;

QString TUniMIDIPortAccessor::makeIdentifier(const QString& deviceName, const QString& endpointName, int index)
{
    const QString device = deviceName.isEmpty() ? QStringLiteral("Unknown Device") : deviceName;
    QString endpoint = endpointName.isEmpty() ? QStringLiteral("Port #%1").arg(index + 1) : endpointName;
    // Example: device "Synth", endpoint "Synth MIDI 1" becomes "MIDI 1", so the result is "Synth
    // MIDI 1" rather than "Synth Synth MIDI 1".
    endpoint.remove(device + QLatin1Char(' '), Qt::CaseSensitive);
    return device + QLatin1Char(' ') + endpoint;
}

std::unique_ptr<QSettings> TUniMIDIPortAccessor::openSettings() const
{
    if (!m_settingsFile.isEmpty())
        return std::make_unique<QSettings>(m_settingsFile, QSettings::IniFormat);
    // The editor's own settings store, named here rather than taken from the
    // application object so that every program of the suite shares it.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Velmor"), QStringLiteral("ZenoA_ZenoBRemoteEditor"));
}

void TUniMIDIPortAccessor::updatePortInfo()
{
    // Cleared first so ports that vanished since the last update drop out of the maps.
    m_ports[0].clear();
    m_ports[1].clear();
    std::unique_ptr<QSettings> settings = openSettings();

    for (int io = 0; io < 2; ++io) {
        const QString base = QLatin1String(kSettingsRoot) + QLatin1String(kDirectionGroup[io]);
        const QString namesKey = base + QLatin1String("/portNames");
        const QString idsKey = base + QLatin1String("/portIds");
        const QString marker = QLatin1String(kMarker[io]);

        QStringList names = settings->value(namesKey).toStringList();
        QStringList ids;
        if (settings->contains(namesKey))
            ids = settings->value(idsKey).toStringList();
        // Rewriting the store costs two flushes to disk; an unchanged list
        // is left as it is.
        const bool stored = settings->contains(namesKey) && settings->contains(idsKey);
        const QStringList storedNames = names;
        const QStringList storedIds = ids;

        // Remembered (identifier, identity) pairs. A list that cannot be
        // trusted as a whole is dropped as a whole.
        QList<std::pair<QString, QString>> remembered;
        // The lists pair up by position, so they are only usable when equal in length and every
        // identity parses to a non-null UUID.
        bool usable = names.size() == ids.size();
        for (int k = 0; usable && k < ids.size(); ++k)
            usable = !QUuid::fromString(ids.at(k)).isNull();
        for (int k = 0; usable && k < names.size(); ++k) {
            const QStringList parts = names.at(k).split(PortIDNameAndNumberDelimiter);
            // One malformed name discards every pair, and the lists below are then cleared, so
            // each port gets a fresh identity and the stored lists are replaced.
            if (parts.size() < 2) {
                remembered.clear();
                break;
            }
            QString identifier = parts.at(1);
            identifier.remove(marker);
            remembered.append({identifier, ids.at(k)});
        }
        // Also reached when nothing was stored, in which case clearing changes nothing.
        if (remembered.isEmpty()) {
            names.clear();
            ids.clear();
        }

        const int count = getNumPorts(io);
        for (int index = 0; index < count; ++index) {
            const QString identifier = identifierForIndex(io, index);
            // A port that vanished between counting and naming gets no entry and no new identity.
            if (identifier.isEmpty())
                continue;
            // The number is the 1-based index, e.g. index 2 with identifier "Synth MIDI 1" gives
            // "3;Synth MIDI 1".
            const QString encoded = QString::number(index + 1) + QLatin1String(PortIDNameAndNumberDelimiter) + identifier;
            QUuid identity;
            int p = -1;
            for (int k = 0; k < remembered.size(); ++k) {
                if (remembered.at(k).first == identifier) {
                    p = k;
                    break;
                }
            }
            if (p >= 0) {
                identity = QUuid::fromString(remembered.at(p).second);
                // Pairs go together: removing identifiers and identities
                // separately would shift later identities onto other ports.
                const QString usedId = remembered.at(p).second;
                // Every pair with this identifier is consumed, so a second current port with the
                // same identifier falls to the else branch and gets a new identity.
                remembered.removeIf([&](const std::pair<QString, QString>& entry) {
                    return entry.first == identifier || entry.second == usedId;
                });
            } else {
                identity = QUuid::createUuid();
                // The new pair is appended with its marker, so the next update finds it; stored
                // pairs already used are kept in the lists.
                names.append(encoded + marker);
                ids.append(identity.toString(QUuid::WithBraces));
            }
            m_ports[io][identity] = encoded;
        }

        // Written when either key was missing or either list differs from what was read.
        if (!stored || names != storedNames || ids != storedIds) {
            settings->setValue(namesKey, names);
            settings->setValue(idsKey, ids);
        }
    }
    // One sync after both directions have been written.
    settings->sync();
}

namespace ZenoMIDI {

std::uint64_t portChangeCount()
{
    // Acquire pairs with the acq_rel increment in notePortChange, so a reader that sees the new
    // count also sees what the service wrote before announcing.
    return g_portChanges.load(std::memory_order_acquire);
}

void notePortChange()
{
    g_portChanges.fetch_add(1, std::memory_order_acq_rel);
}

} // namespace ZenoMIDI
