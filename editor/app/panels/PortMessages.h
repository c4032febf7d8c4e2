#pragma once
// The small panels that only inform, OK closing them: none of the
// keyboard's port sets was found at start-up, the chosen one would not open,
// or a bank file could not be opened.

#include "editor/widgets/EditorOverlap.h"

#include <QColor>
#include <QRect>
#include <QString>

class CText;
class COnOffButton;
class EditorWindowServices;
class QLabel;
class QWidget;

// The panels' texts stand on the dark skin, not on the light fields the
// application palette is made for.
void setTextColour(QWidget* widget, QRgb colour);

// A key of a panel drawn from a three-row skin strip (off, on, pressed): it
// clicks, it does not stay on.
COnOffButton* makePanelKey(QWidget* panel, const char* objectName, const char* skinName, const QRect& place);

class PortNotFound : public EditorOverlap {
    Q_OBJECT
public:
    static constexpr char Message[] = " MIDI port is not found.";

    explicit PortNotFound(EditorWindowServices* window);

public slots:
    void emulateOKPressing();

private:
    COnOffButton* btnOK = nullptr;
};

class PortOpenError : public EditorOverlap {
    Q_OBJECT
public:
    PortOpenError(EditorWindowServices* window, const QString& portName);

    QString portName() const { return m_portName; }

private:
    QString m_portName;
    CText* txtMessage = nullptr;
    COnOffButton* btnOK = nullptr;
};

// A bank file that would not open: the loader's own message, then in plain
// words which file it was, what is wrong with it and that nothing changed.
class FileOpenError : public EditorOverlap {
    Q_OBJECT
public:
    FileOpenError(EditorWindowServices* window, const QString& path, const QString& loadMessage);

    QString path() const { return m_path; }
    QString messageText() const;
    // The whole text for a file and the loader's message.
    static QString describe(const QString& path, const QString& loadMessage);

public slots:
    void emulateOKPressing();

private:
    QString m_path;
    QLabel* txtError = nullptr;
    COnOffButton* btnOK = nullptr;
};
