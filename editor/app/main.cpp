// The editor program; everything it does lives in the editor library.
#include "editor/app/EditorEntry.h"

int main(int argc, char** argv)
{
    return runEditor(argc, argv);
}
