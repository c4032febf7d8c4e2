/*
 * Shows the user manual, an HTML page read from disk, in a window of its own that is deleted when
 * closed. The page's own style blocks are removed and replaced by a default style sheet built from
 * the skin's colours. The browser's palette and scroll bar are set to match. A resize handler
 * keeps the close key at the top right.
 */
#include "editor/app/panels/ManualReader.h"

#include "editor/app/EditorConstants.h"
#include "editor/app/panels/PanelKit.h"
#include "editor/widgets/COnOffButton.h"
#include "editor/widgets/CText.h"
#include "editor/widgets/skin/SkinTable.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QPalette>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr QSize kReaderSize{640, 720};
constexpr int kTitleHeight = 24;

// Gives the colour as a "#rrggbb" name, the form the style sheets below accept.
QString colour(QRgb rgb)
{
    return QColor(rgb).name();
}

// The page is written for paper (dark ink on white); on the skin's dark
// ground its own colours would be unreadable.
QString readerStyle()
{
    using namespace skin::colors;
    return QStringLiteral(
               "body { font-family: \"DejaVu Sans\"; font-size: 11pt; color: %1; }"
               "h1 { font-size: 16pt; color: %2; margin-top: 18px; }"
               "h2 { font-size: 12.5pt; color: %2; margin-top: 14px; }"
               "p { margin-top: 4px; margin-bottom: 6px; }"
               "td, th { padding: 3px; vertical-align: top; }"
               "th { background-color: %3; text-align: left; }"
               ".key { font-family: \"DejaVu Sans Mono\"; font-weight: bold; color: %4; }"
               ".say { font-family: \"DejaVu Sans Mono\"; }"
               ".note { background-color: %3; }"
               ".cover { font-size: 24pt; color: %2; font-weight: bold; }")
        .arg(colour(text), colour(green), colour(panelLight), colour(amber));
}

QString withoutOwnStyle(QString page)
{
    // The match is greedy and spans lines, case aside, so it runs from the first opening style tag
    // to the last closing one. A page with one block loses just that block.
    page.remove(QRegularExpression(QStringLiteral("<style[^>]*>.*</style>"),
                                   QRegularExpression::DotMatchesEverythingOption
                                       | QRegularExpression::CaseInsensitiveOption));
    return page;
}

} // namespace

ManualReader::ManualReader(const QString& pagePath, QWidget* parent)
    : QWidget(parent, Qt::Window), m_path(pagePath)
{
    setObjectName(QStringLiteral("ManualReader"));
    // Closing deletes the window, so a pointer to it must not be used after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromLatin1(EditorName) + QStringLiteral(" \u2013 Manual"));
    resize(kReaderSize);

    QPalette ground = palette();
    ground.setColor(QPalette::Window, QColor(skin::colors::panel));
    setPalette(ground);
    // Without auto-fill the palette's Window colour would not be painted behind the title row.
    setAutoFillBackground(true);

    auto* title = PanelKit::text(this, QStringLiteral("MANUAL"), QRect(12, 0, 200, kTitleHeight), false);
    title->setObjectName(QStringLiteral("txtTitle"));
    // The x of 0 is provisional: resizeEvent moves the key to the right edge on every resize, the
    // first one included.
    m_close = PanelKit::key(this, "button.closePanel", 0, 6);
    m_close->setObjectName(QStringLiteral("btnClose"));
    connect(m_close, &QAbstractButton::clicked, this, &QWidget::close);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("txtManual"));
    m_browser->setOpenExternalLinks(true);
    m_browser->setFrameShape(QFrame::NoFrame);
    QPalette page = m_browser->palette();
    // All three colour groups are set so the page keeps its colours when the window loses focus or
    // is disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        page.setColor(group, QPalette::Base, QColor(skin::colors::panelDeep));
        page.setColor(group, QPalette::Text, QColor(skin::colors::text));
        page.setColor(group, QPalette::Link, QColor(skin::colors::green));
        page.setColor(group, QPalette::Highlight, QColor(skin::colors::green));
        page.setColor(group, QPalette::HighlightedText, QColor(skin::colors::panelDeep));
    }
    m_browser->setPalette(page);
    m_browser->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: %1; width: 12px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: %2; min-height: 24px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(colour(skin::colors::panelDeep), colour(skin::colors::keyFace)));
    // The default style sheet applies to HTML set after it, so it must come before setHtml.
    m_browser->document()->setDefaultStyleSheet(readerStyle());
    QFile file(pagePath);
    // When the file cannot be opened, the browser stays empty and hasPage() reports false.
    if (file.open(QIODevice::ReadOnly)) {
        // The base URL lets relative links and images in the page resolve against the page's own
        // directory.
        m_browser->document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(pagePath).absoluteFilePath()));
        m_browser->setHtml(withoutOwnStyle(QString::fromUtf8(file.readAll())));
        m_loaded = true;
    }

    auto* layout = new QVBoxLayout(this);
    // The top margin equals the title height, so the browser starts below the title and close key.
    layout->setContentsMargins(8, kTitleHeight, 8, 8);
    layout->addWidget(m_browser);

    // The page has the keys while the window is open: arrows, Page Up and
    // Down, Home and End scroll it.
    m_browser->setFocus();
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // The platform's standard close sequence also closes the window, next to Escape.
    auto* closeKeys = new QShortcut(QKeySequence::Close, this);
    connect(closeKeys, &QShortcut::activated, this, &QWidget::close);
}

void ManualReader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The key sits 10 pixels in from the right edge and is centred vertically in the title row.
    // For example, a 20-pixel-high key gets y = (24 - 20) / 2 = 2.
    m_close->move(width() - m_close->width() - 10, (kTitleHeight - m_close->height()) / 2);
}
