#pragma once
// The editor's knowledge of the installed instrument plug-ins: which hosts
// are installed, which instruments they offer, the parameters of each
// instrument and of the host's track, and the short instrument names that
// templates store. The views ask through this class only.
//
// This is the database's face. Until plug-ins are scanned it knows no host
// and no instrument, so the editor offers CC assignments only.

#include <QDir>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class VSTiInfo : public QObject {
    Q_OBJECT
public:
    struct Parameter {
        // Nine characters: the kind digit and eight hexadecimal digits.
        QString remoteTagID;
        // Groups first, the parameter's own name last.
        QStringList namePath;
    };

    VSTiInfo(QDir resourcesDir, QDir initialDir, QDir appDataDir, QObject* parent = nullptr);
    ~VSTiInfo() override;

    // Hosts found on this computer (without "Other").
    virtual QStringList getDAWList() const;
    // Instruments of the chosen host, by full name.
    virtual QStringList getVSTiList() const;
    virtual QString getVSTiNameFromVSTiExtensionName(const QString& shortName) const;
    virtual QString getVSTiExtensionNameFromVSTiName(const QString& instrument) const;
    // The parameter's name path, empty when the instrument or id is unknown.
    virtual QStringList getParameterName(const QString& instrument, const QString& remoteTagID) const;
    virtual QList<Parameter> getTrackControlParameterList() const;
    virtual QList<Parameter> getVSTiParameterList(const QString& instrument) const;

    const QDir& resourcesDir() const { return m_resourcesDir; }
    const QDir& initialDir() const { return m_initialDir; }
    const QDir& appDataDir() const { return m_appDataDir; }

private:
    QDir m_resourcesDir;
    QDir m_initialDir;
    QDir m_appDataDir;
};
