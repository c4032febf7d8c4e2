/*
 * Builds the editor's question panels over the main window. YesNoPanel lays out the keys, ties
 * their clicks and shortcuts to the subclass's yes() and no(), and ends with finish();
 * CloseConfirm and ExitAnywayConfirm also take the close lock and reach the shared edit flags
 * through notifiers bound to the window's memory factory. ResetPanel is a separate OK / Cancel
 * form: OK calls the window member it was built with, then closes. The subclasses differ only in
 * their question, or picture, and in what yes(), no() or OK ask of the window.
 */
#include "editor/app/panels/Confirmations.h"

#include "editor/app/EditorText.h"
#include "editor/app/panels/PanelKit.h"
#include "editor/memory/MemBinding.h"
#include "editor/widgets/COnOffButton.h"
#include "editor/widgets/CSimpleNotifier.h"
#include "editor/widgets/CText.h"
#include "editor/widgets/skin/Skin.h"

#include <QLabel>

namespace {
constexpr int kKeyRow = 250;
constexpr int kQuestionTop = 150;
} // namespace

YesNoPanel::YesNoPanel(EditorWindowServices* window, const QString& question, bool withCancel, bool confirmation)
    : EditorOverlap(window->overlayHost(), window->windowWidget(), confirmation), m_window(window)
{
    resize(PanelKit::kPanelWidth, PanelKit::kPanelHeight);
    setBackgroundPixmap(Skin::pixmap(QStringLiteral("panel.confirm")));
    m_text = PanelKit::text(this, question, QRect(71, kQuestionTop, 300, 40));
    // The row of 62-pixel keys is centred: three keys with 14-pixel gaps are 3*62 + 2*14 = 214
    // pixels wide, two are 2*62 + 14 = 138.
    const int keys = withCancel ? 3 : 2;
    const int gap = 14;
    int x = (PanelKit::kPanelWidth - (keys * 62 + (keys - 1) * gap)) / 2;
    m_yes = PanelKit::key(this, "button.yes", x, kKeyRow);
    x += 62 + gap;
    m_no = PanelKit::key(this, "button.no", x, kKeyRow);
    x += 62 + gap;
    if (withCancel)
        m_cancel = PanelKit::key(this, "button.cancel", x, kKeyRow);
    m_close = PanelKit::key(this, "button.closePanel", PanelKit::kCloseKeyX, PanelKit::kCloseKeyY);
    connect(m_yes, &QPushButton::clicked, this, [this] { yes(); });
    connect(m_no, &QPushButton::clicked, this, [this] { no(); });
    // Cancel exists only when asked for, so the null check keeps the two-key form from connecting
    // a missing button.
    if (m_cancel)
        connect(m_cancel, &QPushButton::clicked, this, [this] { finish(); });
    connect(m_close, &QPushButton::clicked, this, [this] { finish(); });
    // Escape goes through the close key, so it ends the question without either answer.
    installShortcut(QStringLiteral("Escape"), [this] { emulateButtonPressing(m_close); });
    for (const char* k : {"Return", "Enter", "Y"})
        installShortcut(QString::fromLatin1(k), [this] { emulateButtonPressing(m_yes); });
    installShortcut(QStringLiteral("N"), [this] { emulateButtonPressing(m_no); });
    adjustFont(this);
}

QString YesNoPanel::questionText() const
{
    return m_text->text();
}

void YesNoPanel::finish()
{
    closeUnlock();
    close();
}

// ---- CloseConfirm ----------------------------------------------------------------

CloseConfirm::CloseConfirm(EditorWindowServices* window, int action)
    : YesNoPanel(window, QStringLiteral(" Save changes?"), true, false),
      m_action(action),
      m_fileEdit(new CSimpleNotifier(QStringLiteral("fileEditFlag"), this))
{
    // Binding the notifier to the memory factory is what lets setMemAPICurrentValue(0) later lower
    // the file-edit flag.
    createMemProxyController(window->memFactory(), m_fileEdit);
    // The lock stays held until finish() releases it on every path out of the question.
    closeLock();
}

void CloseConfirm::yes()
{
    // A failed save ends the question: nothing it interrupted takes place.
    if (m_window->fileSaveBank())
        carryOn();
    else
        finish();
}

void CloseConfirm::no()
{
    carryOn();
}

void CloseConfirm::carryOn()
{
    switch (m_action) {
    case EditorWindowServices::NextActionClose:
        // This case returns instead of breaking, so finish() is not called a second time after the
        // window has been told to close.
        finish();
        m_fileEdit->setMemAPICurrentValue(0);
        m_window->closeWindowConfirmed();
        return;
    case EditorWindowServices::NextActionNew:
        m_window->executefileNew();
        break;
    case EditorWindowServices::NextActionOpen:
        // The window clears the flag itself once the file is loaded; a
        // cancelled dialog or a failed load leaves it raised.
        if (m_window->selectFileOpen())
            m_fileEdit->setMemAPICurrentValue(0);
        break;
    default:
        break;
    }
    finish();
}

// ---- ExitAnywayConfirm -------------------------------------------------------------

ExitAnywayConfirm::ExitAnywayConfirm(EditorWindowServices* window)
    : YesNoPanel(window, QStringLiteral("Unsaved changes. Exit anyway?"), false, true),
      m_fileEdit(new CSimpleNotifier(QStringLiteral("fileEditFlag"), this)),
      m_libraryEdit(new CSimpleNotifier(QStringLiteral("libraryEditFlag"), this))
{
    createMemProxyController(window->memFactory(), m_fileEdit);
    createMemProxyController(window->memFactory(), m_libraryEdit);
    closeLock();
}

void ExitAnywayConfirm::yes()
{
    // Both flags are lowered before the confirmed close, and the panel is finished before the
    // window closes.
    m_libraryEdit->setMemAPICurrentValue(0);
    m_fileEdit->setMemAPICurrentValue(0);
    finish();
    m_window->closeWindowConfirmed();
}

void ExitAnywayConfirm::no()
{
    finish();
}

// ---- StoreConfirm -------------------------------------------------------------------

StoreConfirm::StoreConfirm(EditorWindowServices* window)
    : YesNoPanel(window, QStringLiteral("Are you sure?"), false, false)
{
}

void StoreConfirm::yes()
{
    m_window->storeBank(true);
    finish();
}

void StoreConfirm::no()
{
    finish();
}

// ---- Reset questions -----------------------------------------------------------------

ResetPanel::ResetPanel(EditorWindowServices* window, const char* picture, void (EditorWindowServices::*confirmed)())
    : EditorOverlap(window->overlayHost(), window->windowWidget(), true), m_picture(QString::fromLatin1(picture))
{
    resize(PanelKit::kPanelWidth, PanelKit::kPanelHeight);
    setBackgroundPixmap(Skin::pixmap(QStringLiteral("panel.confirm")));
    auto* question = new QLabel(this);
    question->setPixmap(Skin::pixmap(m_picture));
    question->setGeometry(QRect(QPoint(71, 140), Skin::cellSize(m_picture)));
    m_ok = PanelKit::key(this, "button.ok", 145, kKeyRow);
    m_cancel = PanelKit::key(this, "button.cancel", 235, kKeyRow);
    // The pointer-to-member is captured by value, so each derived panel picks its window action at
    // construction. Plain close() is enough here because this form takes no close lock.
    connect(m_ok, &QPushButton::clicked, this, [this, window, confirmed] {
        (window->*confirmed)();
        close();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);
    // Escape presses Cancel, so nothing is reset; only OK or Return / Enter run the action.
    installShortcut(QStringLiteral("Escape"), [this] { emulateButtonPressing(m_cancel); });
    for (const char* k : {"Return", "Enter"})
        installShortcut(QString::fromLatin1(k), [this] { emulateButtonPressing(m_ok); });
}

ResetStoredConfirm::ResetStoredConfirm(EditorWindowServices* window)
    : ResetPanel(window, "picture.resetStored", &EditorWindowServices::resetStoredData)
{
}

RestoreHWConfirm::RestoreHWConfirm(EditorWindowServices* window)
    : ResetPanel(window, "picture.restoreHW", &EditorWindowServices::restoreHWBackup)
{
}

FactorysetConfirm::FactorysetConfirm(EditorWindowServices* window)
    : ResetPanel(window, "picture.factorySet", &EditorWindowServices::resetFactorySet)
{
}
