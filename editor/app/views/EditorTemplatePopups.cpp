// The view's choosers: templates, instruments, host parameters and CC
// numbers. Each runs modally and changes nothing when dismissed.
#include "editor/app/views/EditorTemplate.h"

#include "editor/app/EditorWindowServices.h"
#include "editor/app/views/GeneralMidiNames.h"
#include "editor/memory/MemBinding.h"
#include "editor/memory/RemoteMemAPI.h"
#include "editor/vstidb/VSTiInfo.h"
#include "editor/widgets/CLineEdit.h"
#include "editor/widgets/COnOffButton.h"
#include "editor/widgets/CPopupList.h"
#include "editor/widgets/CPopupListWidget.h"
#include "editor/widgets/CPopupTree.h"
#include "editor/widgets/CPopupTreeWidget.h"
#include "editor/widgets/CRadioButton.h"
#include "editor/widgets/CSimpleNotifier.h"
#include "editor/widgets/CSpinButton.h"
#include "editor/widgets/CTextSlider.h"

#include <QHash>
#include <QListWidgetItem>
#include <QPointer>
#include <QRegularExpression>
#include <QTreeWidgetItem>

#include <memory>

namespace {

// The name of the top item over the host's track controls.
constexpr char RemoteTrackControlName[] = "Track Control";
// Leaves carry the parameter's remote tag id in this role. Group items and the Track Control item
// carry none, so choosing one of them writes nothing.
constexpr int RemoteTagIDRole = Qt::UserRole + 1;

// The anchor's own rectangle in screen coordinates, moved by offset; each chooser opens against
// it.
QRect globalRect(QWidget* anchor, const QPoint& offset = QPoint())
{
    return QRect(anchor->mapToGlobal(QPoint(0, 0)) + offset, anchor->size());
}

// A template named after an instrument takes its first 13 characters, without
// a blank left at the end.
QString automaticName(const QString& instrument)
{
    // Only one trailing blank is removed. "Analog Synth Pad" has "Analog Synth " as its first 13
    // characters and becomes "Analog Synth".
    static const QRegularExpression trailingBlank(QStringLiteral(" $"));
    return instrument.left(13).replace(trailingBlank, QString());
}

// Fills `top` with the records, creating each group on first meeting.
QTreeWidgetItem* fillParameters(CPopupTree& popup, QTreeWidgetItem* top, const QList<VSTiInfo::Parameter>& records,
                                bool expandGroups, const QString& current)
{
    // Groups are keyed by the whole path down to them, joined with newlines, so two groups of one
    // name under different parents stay apart. The path Osc / 1 / Level makes Osc, then 1 under
    // it, then the leaf Level. Records with an empty path are skipped. The last leaf whose tag id
    // matches current, ignoring case, is returned, or null when none matches.
    QHash<QString, QTreeWidgetItem*> groups;
    QTreeWidgetItem* select = nullptr;
    for (const VSTiInfo::Parameter& record : records) {
        if (record.namePath.isEmpty())
            continue;
        QTreeWidgetItem* level = top;
        QStringList key;
        for (int g = 0; g + 1 < record.namePath.size(); ++g) {
            key << record.namePath.at(g);
            const QString joined = key.join(QLatin1Char('\n'));
            QTreeWidgetItem*& group = groups[joined];
            if (!group) {
                group = popup.addItem(record.namePath.at(g), level);
                group->setExpanded(expandGroups);
            }
            level = group;
        }
        QTreeWidgetItem* leaf = popup.addItem(record.namePath.last(), level);
        leaf->setData(0, RemoteTagIDRole, record.remoteTagID);
        if (!current.isEmpty() && record.remoteTagID.compare(current, Qt::CaseInsensitive) == 0)
            select = leaf;
    }
    return select;
}

} // namespace

void EditorTemplate::popupTemplate()
{
    auto popup = std::make_unique<CPopupList>(this);
    popup->resize(140, 552);
    popup->setGridSize(QSize(138, 11));
    popup->listWidget()->setResizeMode(QListView::Adjust);
    if (m_window)
        popup->setFont(m_window->windowFont());
    for (int i = 0; i < 50; ++i) {
        assignTemplate(m_templateName, i);
        // Numbers 1 to 9 get two leading blanks so the colons line up: row 6 reads "  7 : " and
        // row 11 reads "12 : ".
        const QString number = i + 1 <= 9 ? QString::asprintf("  %d : ", i + 1) : QString::asprintf("%d : ", i + 1);
        popup->addItem(number + m_templateName->getMemAPIString());
    }
    popup->setCurrentRow(getCurrentTemplateNumber());
    // exec runs a modal loop in which the view may be destroyed; the QPointer turns that case into
    // an early return before any member is touched.
    QPointer<EditorTemplate> alive(this);
    popup->exec(globalRect(m_ui.btnTemplate));
    if (!alive)
        return;
    const int row = popup->chosenRow();
    // The chosen row goes straight through as the template index, on the same scale that
    // setCurrentRow was given.
    if (row >= 0)
        m_ui.btnTemplateNumber->setValue(row);
    m_ui.btnTemplate->setFocus(Qt::PopupFocusReason);
}

void EditorTemplate::popupVSTiName()
{
    VSTiInfo* info = m_window ? m_window->vstiInfo() : nullptr;
    if (!info)
        return;
    const QStringList list = info->getVSTiList();
    auto popup = std::make_unique<CPopupList>(this);
    // Height is 11 pixels per row plus 2 while the list has fewer than 25 rows, so 10 instruments
    // give 112. Lists of 25 or more use 277, which is 25 rows' worth.
    popup->resize(160, list.size() < 25 ? int(list.size()) * 11 + 2 : 277);
    popup->setGridSize(QSize(158, 11));
    popup->listWidget()->setResizeMode(QListView::Adjust);
    popup->setFont(m_window->windowFont());
    const QString previous = currentInstrument();
    for (int i = 0; i < list.size(); ++i) {
        popup->addItem(list.at(i));
        if (list.at(i) == previous)
            popup->setCurrentRow(i);
    }
    QPointer<EditorTemplate> alive(this);
    popup->exec(globalRect(m_ui.btnVSTiName));
    if (!alive)
        return;
    const int row = popup->chosenRow();
    if (row >= 0 && row < list.size()) {
        const QString chosen = list.at(row);
        // The name that follows the instrument goes with it as one change.
        UserGesture gesture(m_api);
        const QString shortName = info->getVSTiExtensionNameFromVSTiName(chosen);
        const QString name = m_ui.editTemplateName->text();
        // The template name follows the new instrument only when it is empty or still the
        // automatic name of the previous instrument, so a typed name survives. With previous
        // "Analog Synth Pad" and name "Analog Synth", the name is replaced.
        if (name.isEmpty() || name == automaticName(previous))
            m_ui.editTemplateName->setText(automaticName(chosen));
        // The VSTi field gets the instrument's extension name, not the list text.
        m_ui.editVSTiName->setText(shortName);
    }
    m_ui.btnVSTiName->setFocus(Qt::PopupFocusReason);
}

void EditorTemplate::popupRemoteControlParameter(QWidget* anchor, const QPoint& offset)
{
    if (!anchor)
        anchor = m_ui.btnRemoteControlParameter;
    VSTiInfo* info = m_window ? m_window->vstiInfo() : nullptr;
    const QString instrument = currentInstrument();
    const QString current = m_remoteNumber->getMemAPIString();

    auto popup = std::make_unique<CPopupTree>(this);
    popup->resize(200, 277);
    if (m_window)
        popup->setFont(m_window->windowFont());
    QTreeWidgetItem* track = popup->addItem(QString::fromLatin1(RemoteTrackControlName));
    QTreeWidgetItem* select =
        info ? fillParameters(*popup, track, info->getTrackControlParameterList(), true, current) : nullptr;
    const QList<VSTiInfo::Parameter> list = info ? info->getVSTiParameterList(instrument) : QList<VSTiInfo::Parameter>();
    // Track Control opens by itself when the instrument has no parameters. Otherwise it closes,
    // and the instrument's own top item opens beneath it with its groups collapsed.
    if (list.isEmpty()) {
        track->setExpanded(true);
    } else {
        track->setExpanded(false);
        QTreeWidgetItem* top = popup->addItem(instrument);
        top->setExpanded(true);
        // A match among the instrument's parameters wins over one among the track controls.
        if (QTreeWidgetItem* leaf = fillParameters(*popup, top, list, false, current))
            select = leaf;
    }
    if (select)
        popup->setCurrentItem(select);

    QPointer<QWidget> anchorAlive(anchor);
    QPointer<EditorTemplate> alive(this);
    QTreeWidgetItem* chosen = popup->exec(globalRect(anchor, offset));
    if (!alive)
        return;
    // Only a leaf with a tag id is written, and then Remote is clicked, both under one gesture.
    // Dismissing the chooser or picking a group changes nothing.
    if (chosen && chosen->data(0, RemoteTagIDRole).isValid()) {
        UserGesture gesture(m_api);
        m_remoteNumber->setMemAPIString(chosen->data(0, RemoteTagIDRole).toString());
        m_ui.btnRemote->click();
    }
    // Focus returns to the anchor only if the anchor still exists after the modal loop.
    if (anchorAlive)
        anchorAlive->setFocus(Qt::PopupFocusReason);
}

void EditorTemplate::popupCCNumberAndDisplayName(QWidget* anchor, const QPoint& offset)
{
    if (!anchor)
        anchor = m_ui.btnCCNumberAndDisplayName;
    auto popup = std::make_unique<CPopupList>(this);
    popup->resize(170, 277);
    popup->setGridSize(QSize(150, 11));
    if (m_window)
        popup->setFont(m_window->windowFont());
    for (int i = 0; i < 128; ++i) {
        const QString name = GeneralMidiCCName(i);
        // Padding lines the numbers up by digit count: row 7 reads "    7 : Channel Volume" and
        // row 100 reads "100 : RPN LSB".
        const QString prefix = i <= 9 ? QStringLiteral("    ") : i <= 99 ? QStringLiteral("  ") : QString();
        popup->addItem(prefix + QStringLiteral("%1 : %2").arg(i).arg(name.isEmpty() ? QStringLiteral("---") : name));
    }
    popup->setCurrentRow(m_ui.txtCCNumber->value());
    QPointer<QWidget> anchorAlive(anchor);
    QPointer<EditorTemplate> alive(this);
    popup->exec(globalRect(anchor, offset));
    if (!alive)
        return;
    const int row = popup->chosenRow();
    if (row >= 0 && row < 128) {
        UserGesture gesture(m_api);
        // The display name is written before the CC number, and the CC radio is clicked last, all
        // within the one gesture.
        m_ui.editDisplayName->setText(GeneralMidiDisplayName(row));
        m_ui.txtCCNumber->setValue(row);
        m_ui.btnCC->click();
    }
    if (anchorAlive)
        anchorAlive->setFocus(Qt::PopupFocusReason);
}
