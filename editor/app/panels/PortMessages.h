#pragma once
// The two small panels about the keyboard's MIDI port: none of the
// keyboard's port sets was found at start-up, or the chosen one would not
// open. Both only inform; OK closes them.

#include "editor/widgets/EditorOverlap.h"

#include <QColor>
#include <QRect>
#include <QString>

class CText;
class COnOffButton;
class EditorWindowServices;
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
