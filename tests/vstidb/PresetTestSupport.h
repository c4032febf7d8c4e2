#pragma once
// Small helpers shared by the preset, description and look-up tests.

#include "editor/file/EditorData.h"
#include "editor/vstidb/VSTiTables.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>
#include <QString>

#include <ostream>
#include <string>

inline void PrintTo(const VSTiParameter& p, std::ostream* os)
{
    *os << "{" << p.remoteTagID.toStdString() << ", " << p.namePath.join(QLatin1Char('/')).toStdString() << "}";
}

namespace vstidb::test {

// Parameter tables print their cases into test names, which must stay plain.
inline std::string plainLabel(const char* text)
{
    std::string label;
    for (const char* c = text; *c != '\0'; ++c) {
        if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9'))
            label += *c;
        else if (*c == '+')
            label += "plus";
        else if (*c == '-')
            label += "minus";
        else if (*c == '*')
            label += "times";
        else
            label += '_';
    }
    return label.empty() ? std::string("empty") : label;
}

inline QDomDocument parsed(const QString& xml)
{
    QDomDocument doc;
    QString error;
    EXPECT_TRUE(EditorData::parseDocument(xml.toUtf8(), &doc, &error)) << error.toStdString();
    return doc;
}

inline void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(data), data.size());
}

// An instrument as the scan leaves it: its list and a map of the same ids.
inline void putInstrument(VSTiTables* tables, const QString& name, const QList<VSTiParameter>& parameters)
{
    tables->parameterLists.insert(name, parameters);
    VSTiParameterMap& map = tables->parameterMaps[name];
    for (const VSTiParameter& p : parameters)
        map.insert(p.remoteTagID, p.namePath);
}

} // namespace vstidb::test
