#include "editor/vstidb/ToolOutput.h"

#include <QByteArray>

namespace vstidb {

namespace {

// The tool writes texts of at most 255 bytes; a longer line is not its.
constexpr qint64 kMaxLineBytes = 1024;
// Far beyond what the tool writes for the largest plug-in; a bigger file is
// not read at all.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

// The name of the built-in pseudo-instrument that serves every instrument
// without a template of its own; a plug-in cannot claim it.
const QString kGenericName = QStringLiteral("Generic");

QByteArray readLine(QFile* file, bool* error)
{
    if (*error) return {};
    if (file->atEnd()) {
        *error = true;
        return {};
    }
    QByteArray line = file->readLine(kMaxLineBytes + 1);
    if (line.endsWith('\n')) {
        line.chop(1);
    } else if (line.size() > kMaxLineBytes) {
        *error = true;
        return {};
    }
    return line;
}

} // namespace

QString getStringFromFile(QFile* file, bool* error)
{
    QByteArray line = readLine(file, error);
    // The tool writes printable ASCII only; anything else would end up in
    // the database file, where control characters make the XML unreadable.
    for (char& c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f) c = ' ';
    }
    return QString::fromLatin1(line).trimmed();
}

int getIntFromFile(QFile* file, bool* error)
{
    const QByteArray line = readLine(file, error).trimmed();
    if (*error) return 0;
    bool ok = false;
    const int value = line.toInt(&ok, 10);
    if (!ok) {
        *error = true;
        return 0;
    }
    return value;
}

QString remoteTagIDFromNumber(qint32 number)
{
    return QStringLiteral("%1").arg(static_cast<quint32>(number), 9, 16, QLatin1Char('0'));
}

ToolOutput readToolOutput(const QString& path)
{
    ToolOutput output;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0 || file.size() > kMaxFileBytes) return output;
    output.readable = true;
    bool error = false;
    const int count = getIntFromFile(&file, &error);
    // Counts come from a file a crashing plug-in may have left half-written:
    // they size nothing, and every loop ends as soon as the file does.
    for (int i = 0; i < count && !error; ++i) {
        SVSTiInfo instrument;
        instrument.name = getStringFromFile(&file, &error);
        const int parameters = getIntFromFile(&file, &error);
        for (int p = 0; p < parameters && !error; ++p) {
            SVSTiParameterInfo parameter;
            parameter.remoteTagID = remoteTagIDFromNumber(getIntFromFile(&file, &error));
            parameter.name = getStringFromFile(&file, &error);
            const int groups = getIntFromFile(&file, &error);
            for (int g = 0; g < groups && !error; ++g) parameter.groups.append(getStringFromFile(&file, &error));
            instrument.parameters.append(parameter);
        }
        if (error) break;
        if (instrument.name.isEmpty() || instrument.name == kGenericName) continue;
        output.instruments.append(instrument);
    }
    output.cutShort = error;
    return output;
}

} // namespace vstidb
