// A save that is cut short by the process dying (a crash, a kill, the power
// switch of a laptop running out) never costs the user the bank file: the
// file always holds one whole bank, the previous one or the new one.
#include "FileTestSupport.h"

#include "editor/file/EditorFile.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

using namespace filetest;

namespace {

// What a bank file holds once loaded: the saved bank, the edit buffers and
// the current template number.
struct FileContent {
    std::vector<ControlTemplateData> saved;
    std::vector<ControlTemplateData> editBuffers;
    int currentTemplate = -1;
    bool operator==(const FileContent& o) const
    {
        return saved == o.saved && editBuffers == o.editBuffers && currentTemplate == o.currentTemplate;
    }
};

FileContent contentOf(RemoteMemAPI& api)
{
    return {snapshot(api, 1).templates, snapshot(api, 0).templates, snapshot(api, 0).currentTemplate};
}

// The two banks the helper program saves in turn, filled the same way.
FileContent expectedBank(char name)
{
    RemoteMemAPI api;
    fillBank(api, 1, name == 'A' ? 1 : 3);
    fillBank(api, 0, name == 'A' ? 2 : 4);
    return contentOf(api);
}

// Reads the child's output until it holds `marker` after `from`; returns the
// position after the marker's line, or npos when the child ended first or
// nothing came for a long time.
size_t readUntil(QProcess& child, std::string& output, const std::string& marker, size_t from)
{
    for (;;) {
        const size_t at = output.find(marker, from);
        if (at != std::string::npos) {
            const size_t end = output.find('\n', at);
            if (end != std::string::npos)
                return end + 1;
        }
        if (!child.waitForReadyRead(30000))
            return std::string::npos;
        output += child.readAllStandardOutput().toStdString();
    }
}

TEST(FileCrashSafety, KilledWhileSavingLeavesOneWholeBank)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("UserBank.X5R");
    const FileContent bankA = expectedBank('A');
    const FileContent bankB = expectedBank('B');
    ASSERT_FALSE(bankA == bankB);

    const unsigned seed = 20261212;
    std::mt19937 random(seed);
    constexpr int kills = 40;
    int killedWhileSaving = 0;
    qint64 saveMicroseconds = 0;
    const FileContent* inFile = nullptr; // what the last round found
    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", kill " + std::to_string(round));
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QString::fromUtf8(FILE_SAVE_LOOP_CHILD), {path});
        ASSERT_TRUE(child.waitForStarted());

        // The kill lands at a random moment of the first two saves, timed
        // once on a whole save so that this holds whatever the speed of the
        // machine.
        std::string output;
        const size_t saving = readUntil(child, output, "saving A", 0);
        ASSERT_NE(saving, std::string::npos) << output;
        if (round == 0) {
            QElapsedTimer timer;
            timer.start();
            ASSERT_NE(readUntil(child, output, "saved A", saving), std::string::npos) << output;
            saveMicroseconds = std::max<qint64>(timer.nsecsElapsed() / 1000, 1000);
        }
        std::uniform_int_distribution<qint64> moment(0, 2 * saveMicroseconds);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(30000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "the helper stopped by itself: " << output;
        output += child.readAllStandardOutput().toStdString();

        // The file holds the bank of the last whole save (of this helper or,
        // before its first, the one found last round) or, while a save was
        // under way, the bank being saved.
        const FileContent* lastSaved = inFile;
        const size_t savedAt = output.rfind("saved ");
        if (savedAt != std::string::npos)
            lastSaved = output[savedAt + 6] == 'A' ? &bankA : &bankB;
        const size_t lastStart = output.rfind('\n', output.size() - 2);
        const std::string last = output.substr(lastStart == std::string::npos ? 0 : lastStart + 1);
        std::vector<const FileContent*> allowed;
        if (last.starts_with("saved ")) {
            allowed = {lastSaved};
        } else {
            ASSERT_TRUE(last == "saving A\n" || last == "saving B\n") << output;
            allowed = {last == "saving A\n" ? &bankA : &bankB};
            if (lastSaved)
                allowed.push_back(lastSaved);
            ++killedWhileSaving;
        }

        RemoteMemAPI check;
        QString error;
        ASSERT_TRUE(EditorFile::load(&check, 1, path, true, &error))
            << error.toStdString() << " after " << last;
        const FileContent loaded = contentOf(check);
        const auto found = std::find_if(allowed.begin(), allowed.end(),
            [&](const FileContent* bank) { return *bank == loaded; });
        ASSERT_TRUE(found != allowed.end()) << "the file holds no whole bank it may hold after " << last;
        inFile = *found;
    }
    // Most kills must have hit a save under way, or the test showed nothing.
    EXPECT_GE(killedWhileSaving, kills / 2);
}

} // namespace
