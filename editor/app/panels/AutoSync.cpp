/*
 * The panel takes the port list from the window. A chosen port (index 0 is none) enables Start,
 * which gives the port to the window and runs a KeyboardSync with closing locked while a light
 * strip turns. The sync's Receiving and Sending phases show its message. Its end goes to
 * syncSucceeded, which closes, or to bulkError, which shows the reason with Retry, Cancel, Close
 * and the port choice. cancelRun and keyboardLost first compose what the keyboard now holds;
 * bulkError shows that text instead of the sync's message. keyboardReturned leaves the error state
 * once a run is over.
 */
#include "editor/app/panels/AutoSync.h"

#include "editor/app/panels/PanelKit.h"

#include "editor/app/EditorText.h"
#include "editor/app/EditorWindowServices.h"
#include "editor/app/panels/PortMessages.h"
#include "editor/memory/ComuLink.h"
#include "editor/memory/ParamAddress.h"
#include "editor/memory/RemoteMemAPI.h"
#include "editor/protocol/sync/KeyboardSync.h"
#include "editor/widgets/CText.h"
#include "editor/widgets/COnOffButton.h"
#include "editor/widgets/PopupPlacement.h"
#include "editor/widgets/skin/Skin.h"
#include "editor/widgets/skin/SkinTable.h"
#include "shared/clock/ClockTimer.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStringList>

namespace {

constexpr QSize kPanelSize{442, 402};
// Places on the panel's plate (which spans 16..426 x 110..290).
constexpr QRect kClose{393, 116, 13, 11};
constexpr QRect kMidiPort{89, 150, 229, 15};
constexpr QRect kMidiPortButton{320, 150, 19, 15};
constexpr QRect kAnimation{89, 190, 250, 10};
constexpr QRect kMessage{89, 206, 250, 15};
constexpr QRect kErrorSign{89, 190, 16, 16};
// Room for what the keyboard holds after a run was cut short.
constexpr QRect kErrorText{111, 170, 295, 76};
constexpr QRect kStart{190, 250, 62, 18};
constexpr QRect kRetry{155, 250, 62, 18};
constexpr QRect kCancel{225, 250, 62, 18};
// The pop-up's left edge when it would not fit at its place.
constexpr int kPopupRightMargin = 269;
// Dumps are counted edit buffers first (0..49), then stored templates (50..99).
constexpr int kTemplatesPerBank = 50;
// Read after a run is cut short, to name the template the keyboard selected.
const ParamAddress kCurrentTemplateOfBank0(0, 52, -1, -1);

// The sunken well the keyboard's name sits in.
QPixmap nameWell(const QSize& size)
{
    QPixmap well(size);
    well.fill(QColor(skin::colors::panelDeep));
    QPainter p(&well);
    p.setPen(QColor(skin::colors::panelLight));
    p.drawRect(QRect(QPoint(0, 0), size - QSize(1, 1)));
    return well;
}

} // namespace

AutoSync::AutoSync(EditorWindowServices* window, bool sendEditorData, bool editBuffersOnly)
    : AutoSync(window, sendEditorData, editBuffersOnly, zeno::Clock::steady())
{
}

AutoSync::AutoSync(EditorWindowServices* window, bool sendEditorData, bool editBuffersOnly, zeno::Clock& clock)
    : EditorOverlap(window->overlayHost(), window->windowWidget()), m_window(window), m_api(window->memAPI()),
      m_sendEditorData(sendEditorData), m_editBuffersOnly(editBuffersOnly),
      m_sync(std::make_unique<KeyboardSync>(m_api, clock)),
      m_animationTimer(std::make_unique<zeno::ClockTimer>(clock))
{
    setObjectName(QStringLiteral("AutoSync"));
    setWindowTitle(QStringLiteral("AutoSync"));
    setClock(clock);
    buildForm();

    // Other phases leave the message as it is.
    connect(m_sync.get(), &KeyboardSync::phaseChanged, this, [this](KeyboardSync::Phase phase) {
        if (phase == KeyboardSync::Phase::Receiving || phase == KeyboardSync::Phase::Sending)
            txtMessage->setText(m_sync->message());
    });
    connect(m_sync.get(), &KeyboardSync::finished, this, &AutoSync::runFinished);
    connect(m_animationTimer.get(), &zeno::ClockTimer::timeout, this, &AutoSync::animate);

    readPortList();
    // Start shows only when a port other than entry 0 ("Not Assigned") is chosen.
    btnStart->setVisible(m_portIndex != 0);

    connect(btnMidiPort, &QAbstractButton::clicked, this, &AutoSync::popupMidiPort);
    connect(btnStart, &QAbstractButton::clicked, this, &AutoSync::start);
    connect(btnRetry, &QAbstractButton::clicked, this, &AutoSync::start);
    connect(btnClose, &QAbstractButton::clicked, this, &QWidget::close);
    // While a run is under way the cancel key ends it; afterwards it closes.
    connect(btnCancel, &QAbstractButton::clicked, this, [this] {
        if (m_sync->isRunning())
            cancelRun();
        else
            close();
    });
    installShortcut(QStringLiteral("Return"), [this] { emulateStartPressing(); });
    installShortcut(QStringLiteral("Enter"), [this] { emulateStartPressing(); });
    installShortcut(QStringLiteral("Escape"), [this] { emulateClosePressing(); });
}

AutoSync::~AutoSync()
{
    // A run cut short by the window going away leaves nothing waiting; its
    // end is not shown any more.
    disconnect(m_sync.get(), nullptr, this, nullptr);
    m_sync.reset();
    m_animationTimer->stop();
    m_waitCursor.set(false);
}

void AutoSync::buildForm()
{
    setBackgroundPixmap(Skin::pixmap(QStringLiteral("panel.autoSync")));
    setFixedSize(kPanelSize);

    btnClose = makePanelKey(this, "btnClose", "button.closePanel", kClose);
    auto* well = new QLabel(this);
    well->setPixmap(nameWell(kMidiPort.size()));
    well->setGeometry(kMidiPort);
    txtMidiPort = new CText(this);
    txtMidiPort->setObjectName(QStringLiteral("txtMidiPort"));
    txtMidiPort->setFocusPolicy(Qt::NoFocus);
    txtMidiPort->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The text is inset 4 pixels on the left and 2 on the right inside its well.
    txtMidiPort->setGeometry(kMidiPort.adjusted(4, 0, -2, 0));
    setTextColour(txtMidiPort, skin::colors::text);
    btnStart = makePanelKey(this, "btnStart", "button.start", kStart);
    btnRetry = makePanelKey(this, "btnRetry", "button.retry", kRetry);
    btnCancel = makePanelKey(this, "btnCancel", "button.cancel", kCancel);
    lblAnimation = new QLabel(this);
    lblAnimation->setObjectName(QStringLiteral("lblAnimation"));
    lblAnimation->setGeometry(kAnimation);
    txtMessage = new CText(this);
    txtMessage->setObjectName(QStringLiteral("txtMessage"));
    txtMessage->setFocusPolicy(Qt::NoFocus);
    txtMessage->setAlignment(Qt::AlignCenter);
    txtMessage->setGeometry(kMessage);
    setTextColour(txtMessage, skin::colors::green);
    // Why the run failed, beside the error sign.
    const PanelKit::ErrorLines error = PanelKit::errorLines(this, kErrorSign, kErrorText);
    lblError = error.sign;
    txtError = error.text;
    btnMidiPort = makePanelKey(this, "btnMidiPort", "button.pulldown", kMidiPortButton);

    // The run and error parts stay hidden until start or bulkError shows them.
    lblAnimation->hide();
    txtMessage->hide();
    lblError->hide();
    txtError->hide();
    btnRetry->hide();
    btnCancel->hide();
    adjustFont(this);
}

void AutoSync::readPortList()
{
    m_window->updatePortInfoList();
    m_portNames = m_window->portNames();
    const int current = m_window->portIndex();
    // An index outside the list falls back to 0; -1 gives "Not Assigned".
    m_portIndex = current >= 0 && current < m_portNames.size() ? current : 0;
    txtMidiPort->setText(m_portNames.value(m_portIndex));
}

bool AutoSync::isRunning() const
{
    return m_sync->isRunning();
}

void AutoSync::start()
{
    if (m_sync->isRunning())
        return;
    // The window takes the panel's choice before the run starts.
    m_window->setPortIndex(m_portIndex);

    lblAnimation->clear();
    lblAnimation->show();
    txtMessage->clear();
    txtMessage->show();
    lblError->hide();
    txtError->hide();
    for (QWidget* key : {static_cast<QWidget*>(btnClose), static_cast<QWidget*>(btnMidiPort),
                         static_cast<QWidget*>(btnStart), static_cast<QWidget*>(btnRetry)})
        key->hide();
    // The one way out of a run: the panel itself does not close until it ends.
    btnCancel->setGeometry(kStart);
    btnCancel->show();
    // Cleared so that bulkError shows the sync's own message unless this run is cut short.
    m_cutShortText.clear();
    closeLock();

    m_frameCounter = 0;
    m_animationTimer->start(AnimationPeriodMs, false);
    m_waitCursor.set(true);
    // A run whose request cannot be sent ends inside this call; one that
    // cannot even begin (no memory to work on) must not leave the panel
    // locked.
    if (!m_sync->start(m_sendEditorData, m_editBuffersOnly))
        bulkError();
}

void AutoSync::activePort()
{
    // Ignored while an error is shown; the user then chooses Retry.
    if (!m_errorShown)
        start();
}

void AutoSync::runFinished(bool succeeded)
{
    // False covers every failure, a cut-short run included.
    if (succeeded)
        syncSucceeded();
    else
        bulkError();
}

void AutoSync::syncSucceeded()
{
    m_animationTimer->stop();
    m_waitCursor.set(false);
    closeUnlock();
    // The panel is left out of the error state before it closes.
    m_errorShown = false;
    close();
}

void AutoSync::bulkError()
{
    m_animationTimer->stop();
    m_errorShown = true;
    lblAnimation->hide();
    txtMessage->hide();
    btnStart->hide();
    btnCancel->setGeometry(kCancel);
    // A cut-short reason wins over the sync's message. It is cleared after use so that a later
    // failure shows its own reason.
    txtError->setText(m_cutShortText.isEmpty() ? m_sync->message() : m_cutShortText);
    m_cutShortText.clear();
    lblError->show();
    txtError->show();
    btnClose->show();
    btnMidiPort->show();
    btnRetry->show();
    btnCancel->show();
    m_waitCursor.set(false);
    // The failed run no longer holds the panel: it can be closed, or retried.
    closeUnlock();
}

void AutoSync::animate()
{
    lblAnimation->setPixmap(
        PanelKit::ledStripFrame(lblAnimation->size(), devicePixelRatioF(), AnimationStep, &m_frameCounter));
}


void AutoSync::choosePort(int index)
{
    // An index outside the list is ignored.
    if (index < 0 || index >= m_portNames.size())
        return;
    m_portIndex = index;
    txtMidiPort->setText(m_portNames.at(index));
    updatePortButtons();
}

void AutoSync::updatePortButtons()
{
    // With no port chosen neither key shows. Otherwise Retry shows in the error state and Start
    // outside it.
    const bool chosen = m_portIndex != 0;
    btnStart->setVisible(chosen && !m_errorShown);
    btnRetry->setVisible(chosen && m_errorShown);
}

QPoint AutoSync::popupMidiPortPlacement(const QPoint& wanted, const QSize& size, const QRect& screen)
{
    // With no screen area known, the wanted place is kept.
    if (screen.isEmpty())
        return wanted;
    QPoint at = wanted;
    // right() is the last pixel, so right() + 1 is the edge. On a screen 0..1919, a 300-wide menu
    // wanted at x 1800 would end at 2100; its left edge moves to 1920 - 269 = 1651. This margin is
    // fixed and does not follow the menu's width.
    if (at.x() + size.width() > screen.right() + 1)
        at.setX(screen.right() + 1 - kPopupRightMargin);
    // Past the bottom, the menu is moved up to sit flush with the screen's bottom edge.
    if (at.y() + size.height() > screen.bottom() + 1)
        at.setY(screen.bottom() + 1 - size.height());
    return at;
}

void AutoSync::popupMidiPort()
{
    // Not a child of the panel: the panel may be closed while the menu runs
    // (the window going away), and must not take the running menu with it.
    QMenu menu;
    menu.setObjectName(QStringLiteral("popupMidiPort"));
    menu.setFont(m_window->windowFont());
    menu.setFixedWidth(PopupMidiPortWidth);
    const QFontMetrics metrics(menu.font());
    for (int i = 0; i < m_portNames.size(); ++i) {
        // Padded so that the entries line up with the field they fill.
        QString entry = m_portNames.at(i);
        // Spaces are added while one more still fits in PopupMidiPortTextWidth.
        while (metrics.horizontalAdvance(entry + QLatin1Char(' ')) <= PopupMidiPortTextWidth)
            entry += QLatin1Char(' ');
        // Each action carries its port index, so the padding never has to be undone.
        menu.addAction(entry)->setData(i);
    }
    const QPoint wanted = mapToGlobal(PopupMidiPortPosition);
    const QPoint at = popupMidiPortPlacement(wanted, menu.sizeHint(), PopupPlacement::availableScreenArea(wanted));
    // The panel may be gone once exec returns; the choice is applied only while it lives.
    QPointer<AutoSync> alive(this);
    QAction* chosen = menu.exec(at);
    if (alive && chosen)
        choosePort(chosen->data().toInt());
}

void AutoSync::emulateStartPressing()
{
    COnOffButton* key = m_errorShown ? btnRetry : btnStart;
    // A key the panel hides is still a key: Return with no keyboard chosen
    // starts a run that fails at once and says why.
    if (!key->isVisible() && key->isEnabled() && !m_sync->isRunning())
        key->click();
    else
        emulateButtonPressing(key);
}

void AutoSync::emulateClosePressing()
{
    // During a run Escape cancels it; otherwise it presses Close.
    emulateButtonPressing(m_sync->isRunning() ? btnCancel : btnClose);
}

void AutoSync::cancelRun()
{
    if (!m_sync->isRunning())
        return;
    // The text is set before cancel, so bulkError finds it whenever the cancelled run ends.
    m_cutShortText = QStringLiteral("Synchronisation cancelled. ") + cutShortOutcome();
    m_sync->cancel();
}

void AutoSync::keyboardLost()
{
    if (!m_sync->isRunning())
        return;
    m_cutShortText = QStringLiteral("The keyboard is not connected. ") + cutShortOutcome();
    m_sync->cancel();
}

void AutoSync::keyboardReturned()
{
    // Ignored during a run. Otherwise the ports are read again, the error parts are hidden and
    // Start shows if a port is chosen.
    if (m_sync->isRunning())
        return;
    readPortList();
    m_errorShown = false;
    for (QWidget* part : {static_cast<QWidget*>(lblError), static_cast<QWidget*>(txtError),
                          static_cast<QWidget*>(btnRetry), static_cast<QWidget*>(btnCancel)})
        part->hide();
    btnClose->show();
    btnMidiPort->show();
    updatePortButtons();
}

QString AutoSync::cutShortOutcome() const
{
    // Only a run cut short while sending can have changed the keyboard.
    const bool sending = m_sync->phase() == KeyboardSync::Phase::Sending;
    int acknowledged = m_sync->done();
    // The run's own count lags by up to one progress tick; the decoder's
    // counter of dumps still unacknowledged is exact now.
    if (DecoderLink* decoder = m_api->getDecoder(); decoder && sending)
        acknowledged = qBound(0, m_sync->total() - decoder->unacknowledgedBulkDumps(), m_sync->total());
    // The stored number counts from 0; cutShortText shows it plus one.
    const int selected = int(m_api->getParam(kCurrentTemplateOfBank0).getCurrentValue());
    return cutShortText(sending, acknowledged, m_editBuffersOnly, selected);
}

// For example, with all templates sent and 63 acknowledged: edit buffers confirmed 50, none
// pending, gives "edit buffers 1-50 changed". 63 ≥ 50 selects the template. Stored templates
// confirmed 13, with dump 63 under way, gives "stored templates 1-14 changed (14 sent but not
// confirmed)". The numbers count within each kind.
QString AutoSync::cutShortText(bool sending, int acknowledged, bool editBuffersOnly, int selectedTemplate)
{
    if (!sending)
        return QStringLiteral("Nothing was sent: the keyboard is unchanged.");
    // 50 dumps for edit buffers only, otherwise 100.
    const int total = editBuffersOnly ? kTemplatesPerBank : 2 * kTemplatesPerBank;
    const int acked = qBound(0, acknowledged, total);
    // The dump after the acknowledged ones has left (or is leaving) the
    // computer: it may have reached the keyboard.
    const int underWay = acked < total ? acked : -1;
    const auto kind = [&](int first, const char* one, const char* many) {
        const int confirmed = qBound(0, acked - first, kTemplatesPerBank);
        const bool pending = underWay >= first && underWay < first + kTemplatesPerBank;
        const int changed = confirmed + (pending ? 1 : 0);
        // "Unchanged" only when none is confirmed and none under way. At 0 acknowledged the edit
        // buffers still read "edit buffer 1 changed (1 sent but not confirmed)".
        if (changed == 0)
            return QStringLiteral("%1 unchanged").arg(QLatin1String(many));
        // One change reads "edit buffer 1 changed", three read "edit buffers 1-3 changed".
        QString text = QStringLiteral("%1 %2 changed")
                           .arg(QLatin1String(changed == 1 ? one : many),
                                changed == 1 ? QStringLiteral("1") : QStringLiteral("1-%1").arg(changed));
        if (pending)
            text += QStringLiteral(" (%1 sent but not confirmed)").arg(confirmed + 1);
        return text;
    };
    QStringList parts;
    parts << kind(0, "edit buffer", "edit buffers");
    // The selection follows the last edit buffer.
    parts << (acked >= kTemplatesPerBank ? QStringLiteral("template %1 selected").arg(selectedTemplate + 1)
                                         : QStringLiteral("the selected template unchanged"));
    parts << (editBuffersOnly ? QStringLiteral("stored templates unchanged")
                              : kind(kTemplatesPerBank, "stored template", "stored templates"));
    parts << QStringLiteral("not stored to flash");
    return QStringLiteral("The keyboard now holds: ") + parts.join(QStringLiteral("; ")) + QLatin1Char('.');
}

void AutoSync::closeEvent(QCloseEvent* event)
{
    // Only a close that is not locked clears the memory API's flag for waiting on this sync. The
    // base class then handles the event.
    if (!isCloseLocked() && m_api)
        m_api->setNeedToWaitAutoSyncDoneFlag(false);
    EditorOverlap::closeEvent(event);
}
