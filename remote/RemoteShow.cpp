// check and show: a bank file read as the editor reads it, without a keyboard.
#include "remote/RemoteSession.h"

#include "editor/file/EditorFile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace remote {

namespace {

// Knob labels in the order of controller indices 0..11: index k is letter k%4 in row k/4+1, so k=5
// is "B2".
const char* const kKnobNames[kKnobs] = {"A1", "B1", "C1", "D1", "A2", "B2", "C2", "D2", "A3", "B3", "C3", "D3"};
// A knob's remote number text is compared with this value; remoteAssignments counts every knob
// whose parameter-3 text differs from it.
const char* const kNoRemoteAssignment = "204143dff";

// The template's control type: 0 the knobs play the host instrument's
// parameters (their remote numbers), 1 they send MIDI control changes.
QString controlTypeName(int type)
{
    if (type == 0) return QStringLiteral("Remote");
    if (type == 1) return QStringLiteral("CC");
    // Any other value prints as its number, so an unexpected type still shows.
    return QString::number(type);
}

// Knobs with a control change set up: a display name or a CC number other
// than a fresh knob's 0.
int ccKnobs(RemoteMemAPI& api, int bank, int t)
{
    int count = 0;
    for (int k = 0; k < kKnobs; ++k) {
        // A knob counts once even when both its name and its CC number are set; with no name and
        // CC 7, it counts.
        count += (!text(api, bank, t, k, 0).isEmpty() || number(api, bank, t, k, 1) != 0) ? 1 : 0;
    }
    return count;
}

// Knobs assigned to a host parameter.
int remoteAssignments(RemoteMemAPI& api, int bank, int t)
{
    int count = 0;
    // The match is exact, so any other text, including an empty one, counts as assigned.
    for (int k = 0; k < kKnobs; ++k) count += text(api, bank, t, k, 3) == QLatin1String(kNoRemoteAssignment) ? 0 : 1;
    return count;
}

// Controllers 0..11 are the knobs, with parameters 0..3 (display name, CC number, display format,
// remote number). Controllers 13, 15 and 14 with parameter -1 hold the template's name, its VSTi
// name and its control type.
QJsonObject templateJson(RemoteMemAPI& api, int bank, int t)
{
    QJsonArray knobs;
    for (int k = 0; k < kKnobs; ++k) {
        knobs.append(QJsonObject{
            {QStringLiteral("knob"), QLatin1String(kKnobNames[k])},
            {QStringLiteral("displayName"), text(api, bank, t, k, 0)},
            {QStringLiteral("ccNumber"), number(api, bank, t, k, 1)},
            {QStringLiteral("displayFormat"), number(api, bank, t, k, 2)},
            {QStringLiteral("remoteNumber"), text(api, bank, t, k, 3)},
        });
    }
    // The type is read once and used for both the numeric field and the named field.
    const int type = number(api, bank, t, 14, -1);
    return QJsonObject{
        {QStringLiteral("name"), text(api, bank, t, 13, -1)},
        {QStringLiteral("vstiName"), text(api, bank, t, 15, -1)},
        {QStringLiteral("controlType"), type},
        {QStringLiteral("controlTypeName"), controlTypeName(type)},
        {QStringLiteral("ccKnobs"), ccKnobs(api, bank, t)},
        {QStringLiteral("remoteAssignments"), remoteAssignments(api, bank, t)},
        {QStringLiteral("knobs"), knobs},
    };
}

// Both arrays are indexed by template, so entry t of "templates" and of "editBuffers" describe the
// same slot; currentTemplate is the raw zero-based value, while the table prints it plus one.
void showJson(RemoteMemAPI& api, QTextStream& out)
{
    QJsonArray stored;
    QJsonArray edit;
    for (int t = 0; t < kTemplates; ++t) {
        stored.append(templateJson(api, kStoredBank, t));
        edit.append(templateJson(api, kEditBank, t));
    }
    const QJsonObject document{
        {QStringLiteral("currentTemplate"), number(api, kEditBank, kCurrentTemplate, -1, -1)},
        {QStringLiteral("templates"), stored},
        {QStringLiteral("editBuffers"), edit},
    };
    out << QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented));
}

void showTable(RemoteMemAPI& api, const QString& path, QTextStream& out)
{
    // The stored value is zero-based, so 0 prints as template 1.
    out << "Bank file " << QFileInfo(path).fileName() << ": template "
        << number(api, kEditBank, kCurrentTemplate, -1, -1) + 1
        << " is shown; * = edit buffer differs from the stored template\n";
    out << " No   Template name  VSTi name     Type    CC knobs  Remote assignments\n";
    // The rows show the stored bank only; the star marks a slot whose edit buffer differs. A
    // negative field width left-aligns, so the name is padded on the right to 13 characters.
    for (int t = 0; t < kTemplates; ++t) {
        out << QStringLiteral("%1%2  %3  %4  %5  %6  %7\n")
                   .arg(t + 1, 3)
                   .arg(templatesEqual(api, t) ? ' ' : '*')
                   .arg(text(api, kStoredBank, t, 13, -1), -13)
                   .arg(text(api, kStoredBank, t, 15, -1), -12)
                   .arg(controlTypeName(number(api, kStoredBank, t, 14, -1)), -6)
                   .arg(ccKnobs(api, kStoredBank, t), 8)
                   .arg(remoteAssignments(api, kStoredBank, t), 18);
    }
    out << "Type: what the template's knobs do - CC: send MIDI control changes (CC number and display\n"
           "name); Remote: play the host instrument's parameters (remote numbers). CC knobs: knobs with\n"
           "a CC number or display name set; Remote assignments: knobs assigned to a host parameter.\n";
}

void showTemplate(RemoteMemAPI& api, int only, QTextStream& out)
{
    // The stored template prints first; if the edit buffer is equal, the loop breaks after the
    // first pass, so the edit buffer's table is not printed again.
    for (const int bank : {kStoredBank, kEditBank}) {
        out << (bank == kStoredBank ? "Stored" : "Edit buffer") << " template " << only + 1 << ": \""
            << text(api, bank, only, 13, -1) << "\" for \"" << text(api, bank, only, 15, -1) << "\", control type "
            << controlTypeName(number(api, bank, only, 14, -1)) << " (" << ccKnobs(api, bank, only) << " CC knobs, "
            << remoteAssignments(api, bank, only) << " remote assignments)\n";
        out << "  Knob  Display name     CC   Format  Remote number\n";
        for (int k = 0; k < kKnobs; ++k) {
            out << QStringLiteral("  %1    %2  %3  %4       %5\n")
                       .arg(QLatin1String(kKnobNames[k]))
                       .arg(text(api, bank, only, k, 0), -15)
                       .arg(number(api, bank, only, k, 1), 3)
                       .arg(number(api, bank, only, k, 2))
                       .arg(text(api, bank, only, k, 3));
        }
        if (templatesEqual(api, only)) {
            out << "(the edit buffer is the same)\n";
            break;
        }
    }
}

} // namespace

bool readTemplateNumber(const QString& text, int& index, QString& error)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    // toInt fails on an empty string or a non-number, and 0 or 51 is out of range; "7" gives index
    // 6.
    if (!ok || n < 1 || n > kTemplates) {
        error = QStringLiteral("the template number must be 1..50, not \"%1\"").arg(text);
        return false;
    }
    index = n - 1;
    return true;
}

int runCheck(const Options& options, QTextStream& out, QTextStream& err)
{
    RemoteMemAPI api;
    // value(0) gives an empty string instead of reading past the list when no file argument is
    // given.
    if (!loadBankFile(api, options.args.value(0), err)) return ExitFile;
    out << "ok\n";
    return ExitOk;
}

int runShow(const Options& options, QTextStream& out, QTextStream& err)
{
    const QString path = options.args.value(0);
    int only = -1;
    QString error;
    // The template number is optional and is checked before the file is loaded, so a usage error
    // is reported ahead of any file error.
    if (options.args.size() > 1 && !readTemplateNumber(options.args[1], only, error)) {
        err << "zeno-remote: " << error << "\n";
        return ExitUsage;
    }
    // This combination is refused before the file is read as well.
    if (options.json && only >= 0) {
        err << "zeno-remote: show --json prints the whole bank; leave out the template number\n";
        return ExitUsage;
    }
    RemoteMemAPI api;
    if (!loadBankFile(api, path, err)) return ExitFile;
    if (options.json) {
        showJson(api, out);
    } else if (only < 0) {
        showTable(api, path, out);
    } else {
        showTemplate(api, only, out);
    }
    return ExitOk;
}

} // namespace remote
