#include "editor/app/EditorParts.h"

#include "editor/app/panels/AutoSync.h"
#include "editor/app/panels/PortMessages.h"
#include "editor/app/views/EditorTemplate.h"

EditorParts defaultEditorParts()
{
    EditorParts parts;
    parts.templateView = [](EditorWindowServices* window, QWidget* parent) -> TemplateViewFace* {
        return new EditorTemplate(window, parent);
    };
    parts.autoSync = [](EditorWindowServices* window, bool sendEditorData, bool editBuffersOnly) -> QWidget* {
        return new AutoSync(window, sendEditorData, editBuffersOnly);
    };
    parts.portNotFound = [](EditorWindowServices* window) -> QWidget* { return new PortNotFound(window); };
    parts.portOpenError = [](EditorWindowServices* window, const QString& portName) -> QWidget* {
        return new PortOpenError(window, portName);
    };
    return parts;
}
