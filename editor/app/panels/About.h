#pragma once
// The editor's name, version and the maker's notice; Escape presses Close.

#include "editor/app/EditorWindowServices.h"
#include "editor/widgets/EditorOverlap.h"

class COnOffButton;
class CText;

class About : public EditorOverlap {
    Q_OBJECT
public:
    static constexpr char kVersionLine[] = "ZenoA/ZenoB Remote Editor Ver.1.0.3";
    explicit About(EditorWindowServices* window);
    COnOffButton* closeButton() const { return m_close; }
    QStringList lines() const;

private:
    QList<CText*> m_lines;
    COnOffButton* m_close;
};
