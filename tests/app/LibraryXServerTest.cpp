// Drag and drop on a real X server with a real pointer (xdotool): two knobs
// of the template editor swapped, two library rows swapped with the list
// scrolling while the pointer is held past its end, and drags started in
// another program, pasted by content. A drag runs its own event loop in the
// program that started it, so each gesture is one xdotool run started before
// the drag and waited for afterwards.
#include "tests/app/LibraryRig.h"

#include "XPointer.h"
#include "editor/app/views/EditorTemplate.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using librarytest::LibraryRig;

constexpr int kWaitMs = 20000;

class LibraryXServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZENO_REQUIRE_X_SERVER_AND_XDOTOOL(m_xdotool);
        lib = std::make_unique<LibraryRig>();
        EditorSettings().setWindowPosition(QPoint(20, 20));
        lib->start();
        // Auto-scroll on real time: the drag's own loop runs while the
        // pointer is held.
        lib->library()->setClock(nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(lib->rig.window.get()));
    }
    void TearDown() override { lib.reset(); }

    static QStringList at(QPoint p)
    {
        return {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()), QString::number(p.y())};
    }
    static QStringList pause(const char* seconds) { return {QStringLiteral("sleep"), QString::fromLatin1(seconds)}; }
    // Press at `from`, move away to start the drag, pass through `via`
    // (each held for its pause), release over `to`.
    static QStringList gesture(QPoint from, const QList<std::pair<QPoint, const char*>>& via, QPoint to)
    {
        QStringList args = at(from) + QStringList{QStringLiteral("mousedown"), QStringLiteral("1")};
        args += at(from + QPoint(6, 6)) + pause("0.3");
        for (const auto& [p, hold] : via)
            args += at(p) + pause(hold);
        args += at(to + QPoint(-3, 0)) + pause("0.2") + at(to) + pause("0.3");
        args += QStringList{QStringLiteral("mouseup"), QStringLiteral("1")};
        return args;
    }
    // Runs the gesture to its end; while it runs, this program's events
    // (and its own drag's loop) go on.
    bool drive(const QStringList& args) { return zeno::test::runWhileEventsGoOn(m_xdotool, args, kWaitMs); }
    // A drag source in a program of its own, holding data of `type`.
    bool startOtherProgram(QProcess& other, const char* type, const QByteArray& data, QPoint place)
    {
        const QString path = lib->rig.files.filePath(QStringLiteral("dragged.xml"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            return false;
        file.close();
        other.start(QStringLiteral(ZENO_DRAG_SOURCE),
                    {QString::fromLatin1(type), path, QString::number(place.x()), QString::number(place.y())});
        return QTest::qWaitFor([&] { return other.canReadLine(); }, kWaitMs) && other.readLine().trimmed() == "ready";
    }
    EditorTemplate* templateView() { return dynamic_cast<EditorTemplate*>(lib->rig.window->templateView()); }
    QPoint knobCentre(int knob)
    {
        QWidget* button = templateView()->form().btnKnob[size_t(knob)];
        return button->mapToGlobal(button->rect().center());
    }
    QPoint rowCentre(int row)
    {
        CListView* list = lib->ui().listTemplate;
        return list->mapToGlobal(list->itemRect(row).center());
    }
    QString knobName(int knob)
    {
        return lib->api().getParamQString(
            ParamAddress(0, templateView()->getCurrentTemplateNumber(), knob, ParamAddress::ParamDisplayName));
    }
    void nameKnob(int knob, const QString& name)
    {
        lib->api().setParam(
            ParamAddress(0, templateView()->getCurrentTemplateNumber(), knob, ParamAddress::ParamDisplayName), name);
    }
    void showLibraryWithNamedRows()
    {
        for (int t = 0; t < 50; ++t)
            lib->setName(0, t, QStringLiteral("Row %1").arg(t));
        lib->rig.window->viewLibrary();
        lib->ui().listTemplate->setValue(0);
        WindowRig::settle();
    }

    QString m_xdotool;
    std::unique_ptr<LibraryRig> lib;
};

TEST_F(LibraryXServer, AMouseDragSwapsTwoKnobs)
{
    nameKnob(5, QStringLiteral("Cutoff"));
    nameKnob(10, QStringLiteral("Reverb"));
    ASSERT_TRUE(drive(gesture(knobCentre(5), {}, knobCentre(10))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return knobName(10) == QStringLiteral("Cutoff"); }, kWaitMs));
    EXPECT_EQ(knobName(5), QStringLiteral("Reverb"));
    EXPECT_TRUE(templateView()->form().btnKnob[10]->isChecked());
}

TEST_F(LibraryXServer, AMouseDragSwapsTwoRowsScrollingPastTheListsEnd)
{
    showLibraryWithNamedRows();
    CListView* list = lib->ui().listTemplate;
    ASSERT_EQ(list->firstVisibleRow(), 0);
    // Held in the room below the last row for a second, the list scrolls
    // by about ten rows; then the row under the pointer takes the drop.
    const QPoint belowRows = list->mapToGlobal(QPoint(40, list->height() - 3));
    ASSERT_TRUE(drive(gesture(rowCentre(2), {{belowRows, "1.0"}}, rowCentre(5))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lib->flag("libraryEditFlag") == 1; }, kWaitMs));
    const int first = list->firstVisibleRow();
    EXPECT_GE(first, 3) << "the list scrolled while the pointer was held";
    const int target = list->value();
    EXPECT_EQ(target, first + 5);
    EXPECT_EQ(lib->name(5, 2), QStringLiteral("Row %1").arg(target));
    EXPECT_EQ(lib->name(5, target), QStringLiteral("Row 2"));
    EXPECT_EQ(lib->library()->autoScrollDirection(), 0) << "stopped by the drop";
}

TEST_F(LibraryXServer, ARowDraggedFromAnotherProgramIsPastedByContent)
{
    showLibraryWithNamedRows();
    // The other program's row says it is template 3 of a library bank.
    RemoteMemAPI other;
    while (other.getQuantityOfBank() < 6)
        other.createBank();
    other.setParam(librarytest::nameOf(5, 3), QStringLiteral("From Afar"));
    QProcess source;
    ASSERT_TRUE(startOtherProgram(source, TemplateMimeType, EditorData::getTemplateMimeData(&other, 5, 3),
                                  QPoint(700, 100)));
    ASSERT_TRUE(drive(gesture(QPoint(730, 120), {}, rowCentre(8))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return lib->name(5, 8) == QStringLiteral("From Afar"); }, kWaitMs));
    EXPECT_EQ(lib->name(5, 3), QStringLiteral("Row 3")) << "no local row is taken by the number";
    ASSERT_TRUE(QTest::qWaitFor([&] { return source.canReadLine(); }, kWaitMs));
    EXPECT_EQ(source.readLine().trimmed(), QByteArray("dropped 1")) << "taken as a copy";
    source.terminate();
    source.waitForFinished(kWaitMs);
}

TEST_F(LibraryXServer, AKnobDraggedFromAnotherProgramIsPastedByContent)
{
    nameKnob(5, QStringLiteral("Own B2"));
    nameKnob(10, QStringLiteral("Own C3"));
    RemoteMemAPI other;
    while (other.getQuantityOfBank() < 1)
        other.createBank();
    other.setParam(ParamAddress(0, 0, 5, ParamAddress::ParamDisplayName), QStringLiteral("Far Knob"));
    QProcess source;
    ASSERT_TRUE(startOtherProgram(source, KnobMimeType, EditorData::getKnobMimeData(&other, 0, 5), QPoint(700, 100)));
    ASSERT_TRUE(drive(gesture(QPoint(730, 120), {}, knobCentre(10))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return knobName(10) == QStringLiteral("Far Knob"); }, kWaitMs));
    EXPECT_EQ(knobName(5), QStringLiteral("Own B2")) << "no local knob is taken by the number";
    source.terminate();
    source.waitForFinished(kWaitMs);
}

} // namespace
