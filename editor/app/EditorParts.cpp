#include "editor/app/EditorParts.h"

EditorParts defaultEditorParts()
{
    EditorParts parts;
    // The template view, the synchronisation panel and the two port panels
    // are wired here when they join the build; until then the window shows
    // an empty view and raises no keyboard panels.
    parts.templateView = nullptr;
    parts.autoSync = nullptr;
    parts.portNotFound = nullptr;
    parts.portOpenError = nullptr;
    return parts;
}
