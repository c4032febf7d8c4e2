// View › Zoom: the window drawn larger for screens and eyes that need it.
// The toolkit takes its device-pixel scale once, before any window exists,
// so a new zoom is stored and the editor starts again at it.
#include "editor/app/EditorConstants.h"
#include "editor/app/EditorMainWindow.h"
#include "editor/app/EditorSettings.h"
#include "editor/widgets/CSimpleNotifier.h"
#include "editor/widgets/OverlayHost.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

void EditorMainWindow::buildViewMenu()
{
    m_zoom = EditorSettings().getZoom().value_or(EditorZoomSteps.front());
    m_viewMenu = m_menuBar->addMenu(QString::fromUtf8(MenuViewMenu));
    QMenu* zoomMenu = m_viewMenu->addMenu(QString::fromUtf8(MenuViewZoom));
    auto* group = new QActionGroup(zoomMenu);
    group->setExclusive(true);
    for (int step : EditorZoomSteps) {
        const QByteArray text = QString::fromUtf8(MenuViewZoomFormat).arg(step).toUtf8();
        QAction* a = addAction(zoomMenu, text.constData(), "", [this, step] { chooseZoom(step); });
        a->setCheckable(true);
        a->setChecked(step == m_zoom);
        a->setData(step);
        group->addAction(a);
        m_zoomActions.append(a);
    }
}

void EditorMainWindow::showZoom(int percent)
{
    m_zoom = nearestZoom(percent);
    for (QAction* a : m_zoomActions)
        a->setChecked(a->data().toInt() == m_zoom);
}

void EditorMainWindow::chooseZoom(int percent)
{
    const int wanted = nearestZoom(percent);
    if (wanted == m_zoom) {
        showZoom(m_zoom);
        return;
    }
    {
        EditorSettings settings;
        settings.setZoom(wanted);
        settings.sync();
    }
    m_restartWanted = true;
    if (close())
        return;
    // Still open: a question about unsaved changes is up, or something
    // holds the window. The editor starts again only if the question ends
    // in closing; otherwise the choice is forgotten.
    QWidget* question = nullptr;
    for (OverlayPanel kind : {OverlayPanel::CloseConfirm, OverlayPanel::ExitAnywayConfirm})
        if (QWidget* panel = m_host->panel(kind))
            question = panel;
    if (!question) {
        keepZoom();
        return;
    }
    connect(question, &QObject::destroyed, this, [this] {
        // An answer that closes does so right after the question goes.
        QTimer::singleShot(0, this, [this] {
            if (!m_closing)
                keepZoom();
        });
    });
}

void EditorMainWindow::keepZoom()
{
    m_restartWanted = false;
    EditorSettings settings;
    settings.setZoom(m_zoom);
    settings.sync();
    showZoom(m_zoom);
}

QString EditorMainWindow::restartFile() const
{
    return m_notifyFileName ? m_notifyFileName->getMemAPIString() : QString();
}
