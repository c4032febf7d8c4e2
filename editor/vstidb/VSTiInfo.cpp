#include "editor/vstidb/VSTiInfo.h"

VSTiInfo::VSTiInfo(QDir resourcesDir, QDir initialDir, QDir appDataDir, QObject* parent)
    : QObject(parent), m_resourcesDir(std::move(resourcesDir)), m_initialDir(std::move(initialDir)),
      m_appDataDir(std::move(appDataDir))
{
}

VSTiInfo::~VSTiInfo() = default;

QStringList VSTiInfo::getDAWList() const
{
    return {};
}

QStringList VSTiInfo::getVSTiList() const
{
    return {};
}

QString VSTiInfo::getVSTiNameFromVSTiExtensionName(const QString&) const
{
    return {};
}

QString VSTiInfo::getVSTiExtensionNameFromVSTiName(const QString&) const
{
    return {};
}

QStringList VSTiInfo::getParameterName(const QString&, const QString&) const
{
    return {};
}

QList<VSTiInfo::Parameter> VSTiInfo::getTrackControlParameterList() const
{
    return {};
}

QList<VSTiInfo::Parameter> VSTiInfo::getVSTiParameterList(const QString&) const
{
    return {};
}
