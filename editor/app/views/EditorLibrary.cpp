/*
 * Drives the library view: a list of the library bank's templates, a list of an imported bank's
 * templates, and a preview of the selected template's VSTi and twelve knobs. All data is read and
 * written through the remote memory API, while CSimpleNotifier watchers relay changes back to the
 * rows and the preview. Selecting a list makes its bank current and retargets the preview frame;
 * paste permission and the OK key follow that bank's availability. Timers for auto-scroll and
 * delayed key presses run on a clock that setClock can replace.
 */
#include "editor/app/views/EditorLibrary.h"

#include "editor/app/EditorConstants.h"
#include "editor/app/EditorText.h"
#include "editor/app/EditorWindowServices.h"
#include "editor/app/views/EditorTemplateForm.h"
#include "editor/memory/MemBinding.h"
#include "editor/memory/ParamAddress.h"
#include "editor/memory/RemoteMemAPI.h"
#include "editor/vstidb/VSTiInfo.h"
#include "editor/widgets/CListView.h"
#include "editor/widgets/COnOffButton.h"
#include "editor/widgets/CSimpleNotifier.h"
#include "editor/widgets/CText.h"
#include "editor/widgets/FlashFrame.h"
#include "shared/clock/ClockTimer.h"

#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QMimeData>
#include <QScrollBar>
#include <QShortcut>

#include <utility>

EditorLibrary::EditorLibrary(EditorWindowServices* window, QWidget* parent)
    : CFrame(parent), m_window(window), m_api(window ? window->memAPI() : nullptr)
{
    m_ui.setupUi(this);
    createNotifiers();
    connectControls();
    // Creates the scroll and press timers on the steady clock; another clock may be set later
    // through setClock.
    setClock(nullptr);
}

EditorLibrary::~EditorLibrary() = default;

void EditorLibrary::createNotifiers()
{
    auto notifier = [](const char* address, QObject* parent) {
        return new CSimpleNotifier(QString::fromLatin1(address), parent);
    };
    m_isOnline = notifier("isOnline", this);
    m_libraryEditFlag = notifier("libraryEditFlag", this);
    m_fileEditFlag = notifier("fileEditFlag", this);
    m_fileName = notifier("fileName", this);
    m_currentTemplateNumber = notifier("currentTemplateNumber", this);
    // An edit of the library raises this flag, and each update refreshes the window's menu
    // enabling.
    connect(m_libraryEditFlag, &CSimpleNotifier::update, this, [this] {
        if (m_window)
            m_window->updatesMenuEnabled();
    });

    // One watcher per row: a change redraws only its row.
    for (int t = 0; t < TemplateCount; ++t) {
        auto* name = notifier("templateName", this);
        // Each row's watcher reads templateName in its own bank and template context, so row 3
        // watches only template 3 of the library bank.
        name->assignClassMemAPI(LibraryBank, MemProxy::ContextBank);
        name->assignClassMemAPI(t, MemProxy::ContextTemplate);
        connect(name, &CSimpleNotifier::update, this, [this, t] {
            // Library rows are rewritten only once the list is marked ready; the import rows below
            // have no such guard.
            if (m_templateListReady)
                m_ui.listTemplate->setItemText(t, rowText(t, m_templateNames[size_t(t)]->getMemAPIString()));
        });
        m_templateNames[size_t(t)] = name;
        auto* imported = notifier("templateName", this);
        imported->assignClassMemAPI(ImportBank, MemProxy::ContextBank);
        imported->assignClassMemAPI(t, MemProxy::ContextTemplate);
        connect(imported, &CSimpleNotifier::update, this, [this, t] {
            m_ui.listImport->setItemText(t, rowText(t, m_importNames[size_t(t)]->getMemAPIString()));
        });
        m_importNames[size_t(t)] = imported;
    }

    // The preview's watchers follow the previewed template with its frame.
    for (const char* what : {"vstiName", "controlType"})
        connect(notifier(what, m_ui.framePreview), &CSimpleNotifier::update, this, &EditorLibrary::previewValueChanged);
    for (const char* knob : TemplateKnobNames)
        for (const char* what : {"/remoteNumber", "/ccNumber", "/displayName"}) {
            auto* n = new CSimpleNotifier(QStringLiteral("knob") + QLatin1String(knob) + QLatin1String(what),
                                          m_ui.framePreview);
            connect(n, &CSimpleNotifier::update, this, &EditorLibrary::previewValueChanged);
        }
    // Starts the preview on the library bank; updateBankNumber retargets it whenever the selection
    // changes.
    assignBank(m_ui.framePreview, LibraryBank);
}

void EditorLibrary::connectControls()
{
    for (CListView* list : {m_ui.listTemplate, m_ui.listImport}) {
        list->installEventFilter(this);
        connect(list, &CListView::listSelected, this, &EditorLibrary::setSelectedBank);
        // Scrolling the list that is not selected leaves the current bank and the preview alone.
        connect(list, &QAbstractSlider::valueChanged, this, [this, list] {
            if (list == selectedList())
                updateBankNumber();
        });
    }
    connect(m_ui.listTemplate, &CListView::itemDoubleClick, this, [this](int row, int) { decide(row); });
    connect(m_ui.btnOK, &QAbstractButton::clicked, this, qOverload<>(&EditorLibrary::decide));
    connect(m_ui.btnCancel, &QAbstractButton::clicked, this, &EditorLibrary::revoke);
    connect(m_ui.btnImport, &QAbstractButton::clicked, this, &EditorLibrary::importTemplate);
    connect(m_ui.btnFileOpen, &QAbstractButton::clicked, this, &EditorLibrary::importBank);

    const auto shortcut = [this](const char* key, void (EditorLibrary::*slot)()) {
        auto* s = new QShortcut(QKeySequence(QString::fromLatin1(key)), this);
        // Fires only while focus is inside this view; the shortcuts are kept so
        // enableKeyboardShortcuts can switch them all together.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, slot);
        m_shortcuts.append(s);
    };
    shortcut("Return", &EditorLibrary::emulateOKPressing);
    shortcut("Enter", &EditorLibrary::emulateOKPressing);
    shortcut("Escape", &EditorLibrary::emulateCancelPressing);
}

void EditorLibrary::setClock(zeno::Clock* clock)
{
    // Timers made on a previous clock are deleted first, which also stops any auto-scroll; the
    // direction is reset to match.
    delete m_scrollTimer;
    delete m_pressTimer;
    zeno::Clock& on = clock ? *clock : zeno::Clock::steady();
    m_scrollTimer = new zeno::ClockTimer(on, this);
    connect(m_scrollTimer, &zeno::ClockTimer::timeout, this, &EditorLibrary::stepAutoScroll);
    m_scrollDirection = 0;
    m_pressTimer = new zeno::ClockTimer(on, this);
    connect(m_pressTimer, &zeno::ClockTimer::timeout, this, [this] {
        // The pending key is taken and cleared before it is clicked, so a later timeout with no
        // pending key does nothing.
        COnOffButton* key = std::exchange(m_pressedKey, nullptr);
        if (!key)
            return;
        key->setDown(false);
        key->click();
    });
    // A key held down for the old timer is released without being clicked.
    if (m_pressedKey)
        m_pressedKey->setDown(false);
    m_pressedKey = nullptr;
}

QString EditorLibrary::rowText(int templ, const QString& name)
{
    // Two-digit, one-based number and two spaces: template 0 named Lead reads "01  Lead", template
    // 9 starts with "10".
    return QString::asprintf("%02d  ", templ + 1) + name;
}

CListView* EditorLibrary::selectedList() const
{
    return m_librarySelected ? m_ui.listTemplate : m_ui.listImport;
}

int EditorLibrary::selectedRow() const
{
    return selectedList()->value();
}

bool EditorLibrary::canNewBank() const
{
    // False with no memory API; otherwise the bank count must be below MaxBanks.
    return m_api && m_api->getQuantityOfBank() < MaxBanks;
}

bool EditorLibrary::canPaste() const
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Needs the library list selected, its bank available (as recorded in updateBankNumber) and
    // template data on the clipboard.
    return m_librarySelected && m_pasteAllowed && data && data->hasFormat(QString::fromLatin1(TemplateMimeType));
}

// ---- Lists ------------------------------------------------------------------

void EditorLibrary::initializeList()
{
    updateLibrary();
    updateBankNumber();
    m_ui.listTemplate->setFirstVisibleRow(0);
    m_ui.listImport->setFirstVisibleRow(0);
}

void EditorLibrary::updateLibrary()
{
    updateImportTemplateList();
    updateTemplateList();
    // The import key and file name are enabled only when the import bank's available flag is
    // exactly 1.
    const bool imported = m_api && m_api->getBankAvailableFlag(ImportBank) == 1;
    m_ui.btnImport->setEnabled(imported);
    m_ui.txtFileName->setEnabled(imported);
}

void EditorLibrary::updateTemplateList()
{
    if (!m_templateListReady || !m_api)
        return;
    for (int t = 0; t < TemplateCount; ++t)
        m_ui.listTemplate->setItemText(t, rowText(t, m_api->getParamQString(ParamAddress(LibraryBank, t, ParamAddress::ControllerTemplateName, -1))));
}

void EditorLibrary::updateImportTemplateList()
{
    if (!m_api)
        return;
    for (int t = 0; t < TemplateCount; ++t)
        m_ui.listImport->setItemText(t, rowText(t, m_api->getParamQString(ParamAddress(ImportBank, t, ParamAddress::ControllerTemplateName, -1))));
    // The import list and its scroll bar stay disabled until a file has been loaded into the
    // import bank.
    m_ui.listImport->setEnabled(m_importFileLoaded);
    m_ui.scrollImport->setEnabled(m_importFileLoaded);
}

void EditorLibrary::setCurrentTemplateNumber(int templ)
{
    m_ui.listTemplate->setValue(templ);
    m_ui.listTemplate->adjustScroll();
}

void EditorLibrary::focusList()
{
    m_ui.listTemplate->setFocus();
    setSelectedBank(m_ui.listTemplate);
}

void EditorLibrary::setSelectedBank(CListView* list)
{
    if (list != m_ui.listTemplate && list != m_ui.listImport)
        return;
    m_librarySelected = list == m_ui.listTemplate;
    updateBankNumber();
}

void EditorLibrary::updateBankNumber()
{
    if (!m_api)
        return;
    const int bank = getBankNumber();
    // A bank counts as available only when its flag equals 1; this decides paste and, with the
    // library list selected, the OK key.
    const bool available = m_api->getBankAvailableFlag(bank) == 1;
    m_pasteAllowed = available;
    m_ui.listTemplate->setEnabled(m_api->getBankAvailableFlag(LibraryBank) == 1);
    assignBank(m_ui.framePreview, bank);
    // The preview follows the selected list's current row within the current bank.
    assignTemplate(m_ui.framePreview, selectedRow());
    updatePreview();
    m_ui.btnOK->setEnabled(m_librarySelected && available);
    if (m_window)
        m_window->updatesMenuEnabled();
}

// ---- Preview ------------------------------------------------------------------

void EditorLibrary::previewValueChanged()
{
    // While hidden, changes only mark the preview stale; showEvent redraws it once before the view
    // appears.
    if (isVisible())
        updatePreview();
    else
        m_previewStale = true;
}

void EditorLibrary::showEvent(QShowEvent* event)
{
    if (m_previewStale)
        updatePreview();
    CFrame::showEvent(event);
}

void EditorLibrary::updatePreview()
{
    m_previewStale = false;
    if (!m_api)
        return;
    const int bank = getBankNumber();
    const int templ = selectedRow();
    VSTiInfo* info = m_window ? m_window->vstiInfo() : nullptr;
    // Other is taken when there is no window, the host is OtherDAW or no host is set: the VSTi
    // name and mode label are then hidden and the knobs show only CC and display name.
    const bool other = !m_window || m_window->dawName() == QLatin1String(OtherDAW) || m_window->dawName().isEmpty();
    const QString vsti = m_api->getParamQString(ParamAddress(bank, templ, ParamAddress::ControllerVSTiName, -1));
    // The stored name is mapped to an instrument name; when that yields nothing, the stored name
    // is shown as is.
    const QString instrument = info ? info->getVSTiNameFromVSTiExtensionName(vsti) : QString();
    const int type = int(m_api->getParam(ParamAddress(bank, templ, ParamAddress::ControllerControlType, -1)).getCurrentValue());
    m_ui.txtVSTi->setVisible(!other);
    m_ui.lblRemote->setVisible(!other);
    m_ui.txtVSTi->setText(instrument.isEmpty() ? vsti : instrument);
    // Control type 0 is remote mode; any other value is shown as CC.
    m_ui.lblRemote->setText(type == 0 ? QStringLiteral("REMOTE") : QStringLiteral("CC"));
    for (int k = 0; k < 12; ++k)
        previewKnob(k, templ, bank, other, type, instrument);
}

void EditorLibrary::previewKnob(int knob, int templ, int bank, bool other, int type, const QString& instrument)
{
    CText* label = m_ui.txtKnob[size_t(knob)];
    const int cc = int(m_api->getParam(ParamAddress(bank, templ, knob, ParamAddress::ParamCCNumber)).getCurrentValue());
    const QString displayName = m_api->getParamQString(ParamAddress(bank, templ, knob, ParamAddress::ParamDisplayName));
    // Three-digit CC line: CC 7 gives "CC007" followed by a line break.
    const QString ccLine = QString::asprintf("CC%03d\n", cc);
    if (other) {
        label->setText(ccLine + displayName);
        label->setToolTip(QString());
    } else if (type == 0) {
        VSTiInfo* info = m_window ? m_window->vstiInfo() : nullptr;
        const QString tag = m_api->getParamQString(ParamAddress(bank, templ, knob, ParamAddress::ParamRemoteTagID));
        const QStringList path = info ? info->getParameterName(instrument, tag) : QStringList();
        // Only the last part of the parameter path is shown, trimmed to the label; the tooltip
        // carries the whole path joined with dashes, and only when it differs.
        const QString shown = path.isEmpty() ? QString() : trimText(label, path.last(), label->width());
        const QString joined = path.join(QStringLiteral(" - "));
        label->setText(shown);
        label->setToolTip(joined == shown ? QString() : joined);
    } else {
        const QString shown = trimText(label, displayName, label->width());
        label->setText(ccLine + shown);
        // The tooltip gives the full name only when trimming shortened it.
        label->setToolTip(shown == displayName ? QString() : displayName);
    }
}

// ---- Commands ------------------------------------------------------------------

void EditorLibrary::flashRow(CListView* list, int row)
{
    const QRect rect = list->itemRect(row);
    // Widened by one pixel on each side; an empty row rectangle gets no flash.
    if (!rect.isEmpty())
        FlashFrame::start(list, rect.adjusted(-1, -1, 1, 1));
}

void EditorLibrary::raiseLibraryEditFlag()
{
    m_libraryEditFlag->setMemAPICurrentValue(1);
}

void EditorLibrary::copyTemplate()
{
    if (!canCopy() || !m_api)
        return;
    flashRow(selectedList(), selectedRow());
    // Copies from the current bank's selected row, so an imported template can go to the clipboard
    // too.
    QApplication::clipboard()->setMimeData(createTemplateMimeData(getBankNumber(), selectedRow()));
}

void EditorLibrary::pasteTemplate()
{
    if (!canPaste())
        return;
    flashRow(selectedList(), selectedRow());
    // Pastes into the selected row of the current bank, which canPaste limits to the library list.
    setTemplateMimeData(QApplication::clipboard()->mimeData(), getBankNumber(), selectedRow());
}

void EditorLibrary::initializeTemplate()
{
    if (!canInitialize() || !m_api)
        return;
    const int row = m_ui.listTemplate->value();
    flashRow(m_ui.listTemplate, row);
    // Always works on the library list's row, not on the selected list's.
    m_api->initializeTemplate(LibraryBank, row);
    raiseLibraryEditFlag();
}

void EditorLibrary::importTemplate()
{
    if (!m_api || !m_importFileLoaded)
        return;
    const int to = m_ui.listTemplate->value();
    flashRow(m_ui.listTemplate, to);
    // Copies the import list's current row over the library list's current row.
    m_api->copyTemplate(ImportBank, m_ui.listImport->value(), LibraryBank, to);
}

void EditorLibrary::editTemplate(int templ)
{
    if (!canEditTemplate() || !m_window)
        return;
    // A negative template means the library list's current row.
    m_currentTemplateNumber->setMemAPICurrentValue(templ < 0 ? m_ui.listTemplate->value() : templ);
    // The number is written before the template view opens.
    m_window->viewTemplate();
}

void EditorLibrary::enableKeyboardShortcuts(bool enabled)
{
    for (QShortcut* s : std::as_const(m_shortcuts))
        s->setEnabled(enabled);
}
