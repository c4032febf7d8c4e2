#pragma once
// The keyboard's port and the host, chosen from two pop-up menus. OK closes
// the panel and hands what was chosen to the main window; Escape closes
// without changing anything.

#include "editor/app/EditorWindowServices.h"
#include "editor/widgets/EditorOverlap.h"

#include <QPointer>

class COnOffButton;
class CText;
class QMenu;

class Setup : public EditorOverlap {
    Q_OBJECT
public:
    static constexpr int kMenuWidth = 265;
    static constexpr int kEntryMinWidth = 230;

    explicit Setup(EditorWindowServices* window);

    QString portText() const;
    QString hostText() const;
    COnOffButton* portField() const { return m_portField; }
    COnOffButton* hostField() const { return m_hostField; }
    COnOffButton* okButton() const { return m_ok; }
    // The pop-up menu currently open, if any.
    QMenu* openMenu() const { return m_menu; }
    // An entry padded with blanks to the menu's minimum width in the font.
    static QString paddedEntry(const QString& name, const QFont& font);

public slots:
    void choosePort(int index);
    void chooseHost(const QString& name);
    void decideClose();

private:
    void popUp(COnOffButton* field, const QStringList& names, const std::function<void(int)>& chosen);

    EditorWindowServices* m_window;
    QStringList m_portNames;
    int m_portIndex = 0;
    bool m_portChosen = false;
    QStringList m_hostNames;
    QString m_hostName;
    bool m_hostChosen = false;
    COnOffButton* m_portField;
    COnOffButton* m_hostField;
    CText* m_portLabel;
    CText* m_hostLabel;
    COnOffButton* m_ok;
    QPointer<QMenu> m_menu;
};
