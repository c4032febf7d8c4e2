/*
 * Builds the setup panel: copies the window's port and host lists, shows each current choice on a
 * pop-up field, and on OK writes back only what the user picked. A field's click opens a menu
 * built by popUp; picking an entry calls choosePort or chooseHost, which record the choice, set
 * its chosen flag and retitle the field. decideClose closes the panel first and then hands the
 * recorded values to the window.
 */
#include "editor/app/panels/Setup.h"

#include "editor/app/EditorText.h"
#include "editor/app/panels/PanelKit.h"
#include "editor/widgets/COnOffButton.h"
#include "editor/widgets/CText.h"
#include "editor/widgets/PopupPlacement.h"
#include "editor/widgets/skin/Skin.h"

#include <QFontMetrics>
#include <QMenu>

namespace {
constexpr int kFieldX = 190;
constexpr int kPortY = 140;
constexpr int kHostY = 180;
} // namespace

Setup::Setup(EditorWindowServices* window)
    : EditorOverlap(window->overlayHost(), window->windowWidget(), false), m_window(window)
{
    resize(PanelKit::kPanelWidth, PanelKit::kPanelHeight);
    setBackgroundPixmap(Skin::pixmap(QStringLiteral("panel.setup")));

    window->updatePortInfoList();
    m_portNames = window->portNames();
    m_portIndex = window->portIndex();
    // An index outside the list falls back to 0; with no ports at all, value(0) below gives an
    // empty label.
    if (m_portIndex < 0 || m_portIndex >= m_portNames.size())
        m_portIndex = 0;
    m_hostNames = window->dawList();
    m_hostName = window->dawName();

    PanelKit::text(this, QStringLiteral("MIDI Port"), QRect(60, kPortY, 120, 15), false);
    PanelKit::text(this, QStringLiteral("DAW"), QRect(60, kHostY, 120, 15), false);
    m_portField = PanelKit::key(this, "field.popup", kFieldX, kPortY);
    m_hostField = PanelKit::key(this, "field.popup", kFieldX, kHostY);
    m_portLabel = PanelKit::text(m_portField, QString(), QRect(6, 0, 150, 15), false);
    m_hostLabel = PanelKit::text(m_hostField, QString(), QRect(6, 0, 150, 15), false);
    for (CText* label : {m_portLabel, m_hostLabel}) {
        // Clicks pass through the label to the field button underneath it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Inside a button a label takes the button's text colour, dark like
        // the field: it keeps the panels' light text instead.
        label->setForegroundRole(QPalette::WindowText);
    }
    // With no hosts there is nothing to pick, so that field is disabled.
    m_hostField->setEnabled(!m_hostNames.isEmpty());
    // Centred on the plate: (442 - 62) / 2 = 190.
    m_ok = PanelKit::key(this, "button.ok", (PanelKit::kPanelWidth - 62) / 2, 250);

    connect(m_portField, &QPushButton::clicked, this,
            [this] { popUp(m_portField, m_portNames, [this](int i) { choosePort(i); }); });
    connect(m_hostField, &QPushButton::clicked, this,
            [this] { popUp(m_hostField, m_hostNames, [this](int i) { chooseHost(m_hostNames.value(i)); }); });
    connect(m_ok, &QPushButton::clicked, this, &Setup::decideClose);
    installShortcut(QStringLiteral("Escape"), [this] { close(); });
    for (const char* k : {"Return", "Enter"})
        installShortcut(QString::fromLatin1(k), [this] { emulateButtonPressing(m_ok); });
    adjustFont(this);
    m_portLabel->setText(trimText(m_portLabel, m_portNames.value(m_portIndex), m_portLabel->width()));
    m_hostLabel->setText(trimText(m_hostLabel, m_hostName, m_hostLabel->width()));
}

QString Setup::portText() const
{
    return m_portLabel->text();
}

QString Setup::hostText() const
{
    return m_hostLabel->text();
}

// Appends one blank at a time until the text's width reaches kEntryMinWidth (230), so short names
// make entries at least that wide.
QString Setup::paddedEntry(const QString& name, const QFont& font)
{
    const QFontMetrics metrics(font);
    QString text = name;
    // A font without width (none installed) must not keep us here forever.
    for (int guard = 0; metrics.horizontalAdvance(text) < kEntryMinWidth && guard < 1000; ++guard)
        text += QLatin1Char(' ');
    return text;
}

void Setup::popUp(COnOffButton* field, const QStringList& names, const std::function<void(int)>& chosen)
{
    // Only one menu is open at a time; the old one deletes itself on close and m_menu, a QPointer,
    // then reads null.
    if (m_menu)
        m_menu->close();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QFont font = m_window->windowFont();
    menu->setFont(font);
    menu->setFixedWidth(kMenuWidth);
    for (int i = 0; i < names.size(); ++i) {
        QAction* entry = menu->addAction(paddedEntry(names.at(i), font));
        // Each entry captures its own index and a copy of the callback.
        connect(entry, &QAction::triggered, this, [chosen, i] { chosen(i); });
    }
    m_menu = menu;
    const QPoint below = field->mapToGlobal(QPoint(0, field->height()));
    // The size asked for is at least kMenuWidth wide, matching the fixed width set above.
    const QSize size = menu->sizeHint().expandedTo(QSize(kMenuWidth, 0));
    menu->popup(PopupPlacement::placeAtPoint(below, size, PopupPlacement::availableScreenArea(below)));
}

void Setup::choosePort(int index)
{
    // Out-of-range indexes are ignored, keeping the previous choice and its chosen flag.
    if (index < 0 || index >= m_portNames.size())
        return;
    m_portIndex = index;
    m_portChosen = true;
    m_portLabel->setText(trimText(m_portLabel, m_portNames.at(index), m_portLabel->width()));
}

void Setup::chooseHost(const QString& name)
{
    m_hostName = name;
    m_hostChosen = true;
    m_hostLabel->setText(trimText(m_hostLabel, name, m_hostLabel->width()));
}

void Setup::decideClose()
{
    EditorWindowServices* window = m_window;
    // Copied before close() so nothing after it reads the panel's members; only values the user
    // actually picked are sent to the window.
    const bool port = m_portChosen, host = m_hostChosen;
    const int index = m_portIndex;
    const QString name = m_hostName;
    close();
    if (port)
        window->setPortIndex(index);
    if (host)
        window->setDAWName(name);
}
