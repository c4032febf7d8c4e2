// The editor program; everything it does lives in the editor library.
#include "editor/app/EditorEntry.h"

int main(int argc, char** argv)
{
    EditorRestart restart;
    const int result = runEditor(argc, argv, &restart);
    // Here everything of the first run is gone, its instance lock included.
    if (restart.wanted)
        execEditorRestart(restart);
    return result;
}
