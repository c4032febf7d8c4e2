#pragma once
// What the main window asks of the world outside it: the desktop's document
// opener and where the manual lies, the file chooser, message boxes, the
// shipped preset bank and the clock its own timers run on.
// The defaults are the real ones; tests replace them.

#include <QMessageBox>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;
namespace zeno {
class Clock;
}

struct EditorWindowSeams {
    // Opens a document with the platform's default application.
    std::function<bool(const QUrl& url)> openUrl;
    // The open dialog; an empty result when the user cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& folder, const QString& filter)>
        openFileName;
    // A message box; the button the user chose.
    std::function<QMessageBox::StandardButton(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                              const QString& text, QMessageBox::StandardButtons buttons)>
        messageBox;
    // The preset bank loaded into bank 8; empty: the shipped one.
    QString presetBankPath;
    // The language folder of the manual; empty: the user's locale.
    QString manualLanguage;
    // The folder whose language folders hold the manual; empty: the
    // editor's resources.
    QString manualFolder;
    // The clock of the window's watch over the keyboard's ports; null: the
    // steady clock.
    zeno::Clock* clock = nullptr;
};

// The real ones for every seam left empty.
EditorWindowSeams completeSeams(EditorWindowSeams seams);
