/*
 * Fills an EditorParts with factories that each build the editor's real piece from their
 * arguments: the template and library views get the window services and their parent widget, the
 * panels get only the window services plus their own settings. The plug-in database comes back in
 * a unique_ptr, so whoever calls that factory owns it.
 */
#include "editor/app/EditorParts.h"

#include "editor/app/panels/AnalyzeVSTi.h"
#include "editor/app/panels/AutoSync.h"
#include "editor/app/panels/PortMessages.h"
#include "editor/app/views/EditorLibrary.h"
#include "editor/app/views/EditorTemplate.h"
#include "editor/vstidb/VSTiInfo.h"

EditorParts defaultEditorParts()
{
    EditorParts parts;
    parts.templateView = [](EditorWindowServices* window, QWidget* parent) -> TemplateViewFace* {
        return new EditorTemplate(window, parent);
    };
    parts.libraryView = [](EditorWindowServices* window, QWidget* parent) -> LibraryViewFace* {
        return new EditorLibrary(window, parent);
    };
    parts.autoSync = [](EditorWindowServices* window, bool sendEditorData, bool editBuffersOnly) -> QWidget* {
        return new AutoSync(window, sendEditorData, editBuffersOnly);
    };
    parts.portNotFound = [](EditorWindowServices* window) -> QWidget* { return new PortNotFound(window); };
    parts.portOpenError = [](EditorWindowServices* window, const QString& portName) -> QWidget* {
        return new PortOpenError(window, portName);
    };
    parts.analyzeVSTi = [](EditorWindowServices* window, const QString& dawName) -> QWidget* {
        return new AnalyzeVSTi(window, dawName);
    };
    parts.vstiInfo = [](const QDir& resources, const QDir& initial, const QDir& appData) {
        return std::make_unique<VSTiInfo>(resources, initial, appData);
    };
    return parts;
}
