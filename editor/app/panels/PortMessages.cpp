/*
 * Builds three panels that only inform, on the message skin: no port found, a port that would not
 * open, and a bank file that failed to load. Each lays out a fixed 442 by 402 plate with a picture
 * or error sign, its text and an OK key whose click closes the panel; keyboard shortcuts either go
 * through that key via emulateOKPressing or close directly. setTextColour and makePanelKey are
 * shared helpers for such panels, and FileOpenError's text is composed by describe from the
 * loader's message.
 */
#include "editor/app/panels/PortMessages.h"

#include "editor/app/EditorText.h"
#include "editor/app/EditorWindowServices.h"
#include "editor/app/panels/PanelKit.h"
#include "editor/file/EditorFile.h"
#include "editor/widgets/CText.h"
#include "editor/widgets/COnOffButton.h"
#include "editor/widgets/skin/Skin.h"
#include "editor/widgets/skin/SkinTable.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QLabel>

namespace {

constexpr QSize kPanelSize{442, 402};
// The picture sits on the panel's plate; its own sign takes its left 62
// pixels, the text goes beside it.
constexpr QRect kPicture{71, 146, 300, 60};
// Derived from kPicture: x 71 + 62 = 133, y 146 + 4 = 150, width 300 - 70 = 230, height 60 - 8 =
// 52, leaving margins inside the picture.
constexpr QRect kPictureText{71 + 62, 146 + 4, 300 - 70, 60 - 8};
constexpr QRect kOK{190, 240, 62, 18};
// A file's error: its sign at the plate's top left, the lines beside it,
// the key below them.
constexpr QRect kErrorSign{36, 130, 16, 16};
constexpr QRect kErrorText{60, 124, 352, 116};
// Lower than kOK (252 against 240) because the error text above it is taller than the picture's
// text.
constexpr QRect kErrorOK{190, 252, 62, 18};

void buildMessageGround(EditorOverlap* panel, const char* picture)
{
    panel->setBackgroundPixmap(Skin::pixmap(QStringLiteral("panel.message")));
    panel->setFixedSize(kPanelSize);
    auto* sign = new QLabel(panel);
    sign->setObjectName(QStringLiteral("lblPicture"));
    sign->setPixmap(Skin::pixmap(QString::fromLatin1(picture)));
    sign->setGeometry(kPicture);
}

CText* messageText(QWidget* panel, const QString& text)
{
    auto* label = new CText(text, panel);
    label->setObjectName(QStringLiteral("txtMessage"));
    label->setFocusPolicy(Qt::NoFocus);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setGeometry(kPictureText);
    setTextColour(label, skin::colors::text);
    return label;
}

} // namespace

void setTextColour(QWidget* widget, QRgb colour)
{
    QPalette palette = widget->palette();
    // Every colour group is set, so the colour holds when the window loses focus or the widget is
    // disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, QColor(colour));
    widget->setPalette(palette);
}

COnOffButton* makePanelKey(QWidget* panel, const char* objectName, const char* skinName, const QRect& place)
{
    auto* key = new COnOffButton(panel);
    key->setObjectName(QString::fromLatin1(objectName));
    key->setCheckable(false);
    key->setFocusPolicy(Qt::NoFocus);
    key->setCombinedImage(Skin::pixmap(QString::fromLatin1(skinName)));
    key->setHasDownImage(true);
    key->setGeometry(place);
    return key;
}

PortNotFound::PortNotFound(EditorWindowServices* window)
    : EditorOverlap(window->overlayHost(), window->windowWidget())
{
    setObjectName(QStringLiteral("PortNotFound"));
    buildMessageGround(this, "picture.caution");
    messageText(this, QString::fromLatin1(Message));
    btnOK = makePanelKey(this, "btnOK", "button.ok", kOK);
    connect(btnOK, &QAbstractButton::clicked, this, &QWidget::close);
    // Escape, Return and Enter all go through the OK key rather than closing the panel directly.
    for (const char* key : {"Escape", "Return", "Enter"})
        installShortcut(QString::fromLatin1(key), [this] { emulateOKPressing(); });
    adjustFont(this);
}

void PortNotFound::emulateOKPressing()
{
    emulateButtonPressing(btnOK);
}

PortOpenError::PortOpenError(EditorWindowServices* window, const QString& portName)
    : EditorOverlap(window->overlayHost(), window->windowWidget()), m_portName(portName)
{
    setObjectName(QStringLiteral("PortOpenError"));
    buildMessageGround(this, "picture.portError");
    // Left empty here; it gets the port name once the panel's font has been adjusted below.
    txtMessage = messageText(this, QString());
    btnOK = makePanelKey(this, "btnOK", "button.ok", kOK);
    connect(btnOK, &QAbstractButton::clicked, this, &QWidget::close);
    // Unlike the other two panels, Escape closes directly here and Return or Enter are not bound.
    installShortcut(QStringLiteral("Escape"), [this] { close(); });
    adjustFont(this);
    // A long port name is shortened to the picture in the panel's own font;
    // the whole name stays at hand as the tip.
    txtMessage->setText(trimText(txtMessage, m_portName, kPictureText.width()));
    txtMessage->setToolTip(m_portName);
}

QString FileOpenError::describe(const QString& path, const QString& loadMessage)
{
    // Only the file name, in curly quotes, goes into the text: a path ending in banks/Live.bnk
    // gives “Live.bnk”.
    const QString name = QStringLiteral("\u201C%1\u201D").arg(QFileInfo(path).fileName());
    // Whole strings are compared exactly, so a loader message with any extra text falls through to
    // the last case.
    const auto is = [&](const char* message) { return loadMessage == QLatin1String(message); };
    QString plain;
    if (is(EditorFile::MsgFileNotFound))
        plain = QStringLiteral("%1 is not there any more: it was moved, renamed or deleted.");
    else if (is(EditorFile::MsgFileNotOpened))
        plain = QStringLiteral("%1 could not be read: you may not have the right to read it.");
    else if (is(EditorFile::MsgNotEditorFile) || is(EditorFile::MsgRootTagDifferent))
        plain = QStringLiteral("%1 is not a bank file of this editor, or it is damaged.");
    else if (is(EditorFile::MsgWrongVersion))
        plain = QStringLiteral("%1 was saved by a newer version of the editor, or it is damaged.");
    else if (is(EditorFile::MsgParameterNotFound))
        plain = QStringLiteral("%1 is damaged: part of the bank is missing from it.");
    else
        plain = QStringLiteral("%1 is damaged: it is cut short or its text is garbled.");
    // Worked example: MsgFileNotFound for a path ending in Live.bnk gives that message, a line
    // break, then “Live.bnk” is not there any more: it was moved, renamed or deleted. Nothing was
    // changed.
    return loadMessage + QLatin1Char('\n') + plain.arg(name) + QStringLiteral(" Nothing was changed.");
}

FileOpenError::FileOpenError(EditorWindowServices* window, const QString& path, const QString& loadMessage)
    : EditorOverlap(window->overlayHost(), window->windowWidget()), m_path(path)
{
    setObjectName(QStringLiteral("FileOpenError"));
    setBackgroundPixmap(Skin::pixmap(QStringLiteral("panel.message")));
    setFixedSize(kPanelSize);
    // The error lines come back hidden; they are shown below once the text is set.
    const PanelKit::ErrorLines lines = PanelKit::errorLines(this, kErrorSign, kErrorText);
    txtError = lines.text;
    // Top-aligned because the loader's message and the plain sentence take several lines.
    txtError->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtError->setText(describe(path, loadMessage));
    // The whole path where the text has room only for the name.
    txtError->setToolTip(QDir::toNativeSeparators(path));
    lines.sign->show();
    txtError->show();
    btnOK = makePanelKey(this, "btnOK", "button.ok", kErrorOK);
    connect(btnOK, &QAbstractButton::clicked, this, &QWidget::close);
    for (const char* key : {"Escape", "Return", "Enter"})
        installShortcut(QString::fromLatin1(key), [this] { emulateOKPressing(); });
    adjustFont(this);
}

// The text as describe composed it, read back from the label.
QString FileOpenError::messageText() const
{
    return txtError->text();
}

void FileOpenError::emulateOKPressing()
{
    emulateButtonPressing(btnOK);
}
