// Rows dragged and dropped in the library, with the drops a platform without
// drag and drop cannot make sent by hand: swaps and copies within the
// template list, copies from the import list, drops from another program
// pasted by content, refused targets, and auto-scroll on the driven clock.
#include "tests/app/LibraryRig.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using librarytest::LibraryRig;

class LibraryDrag : public ::testing::Test {
protected:
    LibraryDrag()
    {
        lib.start();
        for (int t = 0; t < 50; ++t)
            lib.setName(0, t, QStringLiteral("Own %1").arg(t + 1));
        lib.rig.window->viewLibrary();
        lib.importFile(lib.bankFile(QStringLiteral("imp.X5R"), QStringLiteral("Imp ")));
        lib.library()->setSelectedBank(lib.ui().listTemplate);
        WindowRig::settle();
    }
    QObject* templates() { return lib.ui().listTemplate; }
    QObject* imports() { return lib.ui().listImport; }
    QRect flashOf(int row) { return lib.ui().listTemplate->itemRect(row).adjusted(-1, -1, 1, 1); }

    LibraryRig lib;
};

struct DropCase {
    const char* what;
    int originList; // 0 template list, 1 import list, 2 another program
    int fromBank;
    int from;
    int to;
    Qt::KeyboardModifiers modifiers;
    Qt::DropAction action;
    const char* at3; // names afterwards of bank 5, templates 3 and 8
    const char* at8;
};

TEST_F(LibraryDrag, DropsOnTheTemplateList)
{
    const DropCase cases[] = {
        {"swap", 0, 5, 3, 8, {}, Qt::MoveAction, "Own 9", "Own 4"},
        {"copy with Control", 0, 5, 3, 8, Qt::ControlModifier, Qt::CopyAction, "Own 4", "Own 4"},
        {"from the import list", 1, 4, 3, 8, {}, Qt::CopyAction, "Own 4", "Imp 04"},
        // Another editor's row 3 of its library bank: the numbers it
        // carries name nothing here.
        {"from another program", 2, 5, 3, 8, {}, Qt::CopyAction, "Own 4", "Imp 04"},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.what);
        lib.api().setupLibraryBank();
        std::unique_ptr<QMimeData> data;
        if (c.originList == 2) {
            // The other editor's library holds the import file's names.
            RemoteMemAPI other;
            while (other.getQuantityOfBank() < 6)
                other.createBank();
            other.copyBank(4, 5);
            for (int t = 0; t < 50; ++t)
                other.setParam(librarytest::nameOf(5, t), lib.name(4, t));
            data = std::make_unique<QMimeData>();
            data->setData(QString::fromLatin1(TemplateMimeType), EditorData::getTemplateMimeData(&other, 5, c.from));
        } else {
            data = lib.rowData(c.fromBank, c.from);
        }
        QObject* origin = c.originList == 0 ? templates() : c.originList == 1 ? imports() : nullptr;
        const auto [accepted, action] = lib.drop(origin, data.get(), c.to, c.modifiers);
        EXPECT_TRUE(accepted);
        EXPECT_EQ(action, c.action);
        EXPECT_EQ(lib.name(5, 3), QString::fromLatin1(c.at3));
        EXPECT_EQ(lib.name(5, 8), QString::fromLatin1(c.at8));
        EXPECT_EQ(lib.ui().listTemplate->value(), c.to) << "the target becomes selected";
        EXPECT_EQ(lib.flag("libraryEditFlag"), 1);
        lib.advance(FlashFrame::kShowMs);
    }
}

TEST_F(LibraryDrag, ASwapFlashesBothRows)
{
    auto data = lib.rowData(5, 3);
    lib.drop(templates(), data.get(), 8, {});
    EXPECT_EQ(lib.flashes(), (QList<QRect>{flashOf(3), flashOf(8)}));
}

TEST_F(LibraryDrag, RefusedDrops)
{
    auto own = lib.rowData(5, 3);
    EXPECT_FALSE(lib.drop(templates(), own.get(), 3, {}).first) << "a row onto itself";
    // Onto the import list nothing is dropped.
    const QPoint at = lib.ui().listImport->itemRect(2).center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, own.get(), Qt::LeftButton, {});
    QApplication::sendEvent(lib.ui().listImport, &enter);
    EXPECT_TRUE(!enter.isAccepted() || enter.dropAction() == Qt::IgnoreAction);
    // Data that is no template.
    QMimeData text;
    text.setText(QStringLiteral("03  Own 4"));
    EXPECT_FALSE(lib.drop(nullptr, &text, 8, {}).first);
    EXPECT_EQ(lib.name(5, 3), QStringLiteral("Own 4"));
    EXPECT_EQ(lib.name(5, 8), QStringLiteral("Own 9"));
    EXPECT_EQ(lib.flag("libraryEditFlag"), 0);
}

TEST_F(LibraryDrag, HeldAboveOrBelowTheRowsTheListScrollsEveryTenthOfASecond)
{
    CListView* list = lib.ui().listTemplate;
    auto data = lib.rowData(5, 3);
    DragOrigin::setStandIn(list);
    const auto moveTo = [&](QPoint at) {
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(list, &move);
    };
    const int last = list->visibleRowCount() - 1;
    // The drag enters on its own row, where it cannot be dropped.
    QDragEnterEvent enter(list->itemRect(3).center(), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(list, &enter);
    EXPECT_EQ(enter.dropAction(), Qt::IgnoreAction);
    moveTo(QPoint(20, list->itemRect(last).bottom() + 2));
    EXPECT_EQ(lib.library()->autoScrollDirection(), 1);
    EXPECT_EQ(list->firstVisibleRow(), 0) << "not before the first tick";
    lib.advance(EditorLibrary::AutoScrollMs - 1);
    EXPECT_EQ(list->firstVisibleRow(), 0);
    lib.advance(1);
    EXPECT_EQ(list->firstVisibleRow(), 1);
    lib.advance(2 * EditorLibrary::AutoScrollMs);
    EXPECT_EQ(list->firstVisibleRow(), 3);

    // Over a row it stops.
    moveTo(list->itemRect(5).center());
    lib.advance(3 * EditorLibrary::AutoScrollMs);
    EXPECT_EQ(list->firstVisibleRow(), 3);

    // Above the first row it goes back up, and stops at the top.
    moveTo(QPoint(20, 1));
    EXPECT_EQ(lib.library()->autoScrollDirection(), -1);
    lib.advance(5 * EditorLibrary::AutoScrollMs);
    EXPECT_EQ(list->firstVisibleRow(), 0);

    // Leaving the list stops it.
    moveTo(QPoint(20, list->itemRect(last).bottom() + 2));
    QDragLeaveEvent leave;
    QApplication::sendEvent(list, &leave);
    lib.advance(3 * EditorLibrary::AutoScrollMs);
    EXPECT_EQ(list->firstVisibleRow(), 0);
    EXPECT_EQ(lib.library()->autoScrollDirection(), 0);
    DragOrigin::setStandIn(nullptr);
}

} // namespace
