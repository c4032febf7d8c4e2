// Test helper: saves two different full banks into one bank file, one after
// the other, until it is killed. It writes "saving A" (or B) to its standard
// output before each save and "saved A" after it, one line each, so the
// parent knows what the file may hold at any moment.
#include "FileTestSupport.h"

#include "editor/file/EditorFile.h"

#include <QCoreApplication>

#include <string>
#include <unistd.h>

namespace {

bool say(const std::string& line)
{
    const std::string text = line + "\n";
    return ::write(STDOUT_FILENO, text.data(), text.size()) == ssize_t(text.size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    RemoteMemAPI a;
    filetest::fillBank(a, 1, 1);
    filetest::fillBank(a, 0, 2);
    RemoteMemAPI b;
    filetest::fillBank(b, 1, 3);
    filetest::fillBank(b, 0, 4);
    const struct {
        const char* name;
        RemoteMemAPI* api;
    } banks[] = {{"A", &a}, {"B", &b}};
    for (;;) {
        for (const auto& bank : banks) {
            if (!say(std::string("saving ") + bank.name))
                return 1;
            QString error;
            if (!EditorFile::save(bank.api, 1, path, &error))
                return 1;
            if (!say(std::string("saved ") + bank.name))
                return 1;
        }
    }
}
