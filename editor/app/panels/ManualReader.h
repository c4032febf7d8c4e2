#pragma once
// The user manual shown by the editor itself, for desktops without a
// program for PDF documents: the manual's page in a window of the editor's
// own colours, scrolled with the wheel or the keys, closed with its close
// key or Escape.

#include <QWidget>

class COnOffButton;
class QTextBrowser;

class ManualReader : public QWidget {
    Q_OBJECT
public:
    // Shows the page at `pagePath` (an HTML file); its own styles give way to
    // the editor's.
    ManualReader(const QString& pagePath, QWidget* parent);

    QTextBrowser* browser() const { return m_browser; }
    COnOffButton* closeButton() const { return m_close; }
    QString pagePath() const { return m_path; }
    // True when the page could be read.
    bool hasPage() const { return m_loaded; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_path;
    QTextBrowser* m_browser = nullptr;
    COnOffButton* m_close = nullptr;
    bool m_loaded = false;
};
