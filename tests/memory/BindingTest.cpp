/*
 * Tests how Qt controls that are also MemProxy objects bind to parameters in a RemoteMemAPI
 * through controllers from a MemControllerFactory. The fixture builds a widget tree of named,
 * numeric and unaddressed controls, and bindView gives the tree controllers, a bank and a
 * template. The tests check the resulting ParamAddress values, values moving both ways between
 * controls and memory, and how many observers the API holds. They also check that values written
 * on other threads refresh controls only on the user interface thread and never reach a deleted
 * control. RefreshLog counts refreshes per control and across all controls, so a stray refresh
 * shows up as a count.
 */
#include "editor/memory/MemBinding.h"
#include "editor/memory/MemController.h"
#include "editor/memory/MemControllerFactory.h"
#include "editor/memory/MemProxy.h"
#include "editor/memory/RemoteMemAPI.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSpinBox>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace {

// Records every refresh and the thread it ran on.
struct RefreshLog {
    // Counts refreshes of this control and collects the threads they ran on.
    int updates = 0;
    std::set<QThread*> threads;
    // Refreshes of every control, the deleted ones included.
    static inline int everywhere = 0;
    void note()
    {
        ++everywhere;
        ++updates;
        threads.insert(QThread::currentThread());
    }
};

// Without a name, no address is set, so binding passes the control by and it stays unbound.
class BoundLineEdit : public QLineEdit, public MemProxy {
public:
    explicit BoundLineEdit(QWidget* parent, const QString& name = {})
        : QLineEdit(parent)
    {
        if (!name.isEmpty())
            setNamedAddress(name);
    }
    // Leaves the memory before anything of the control goes, as every
    // control must: the writing thread may be notifying at this moment.
    ~BoundLineEdit() override { unregisterFromMemAPI(); }
    // Runs on each notification: it logs first, then copies the bound string into the text.
    void updateMemAPI() override
    {
        log.note();
        setText(getMemAPIString());
    }
    RefreshLog log;
};

class BoundSpin : public QSpinBox, public MemProxy {
public:
    explicit BoundSpin(QWidget* parent, const QString& name = {})
        : QSpinBox(parent)
    {
        if (!name.isEmpty())
            setNamedAddress(name);
    }
    ~BoundSpin() override { unregisterFromMemAPI(); }
    // After the base binding, a bound spin box refreshes at once, so range and value are right
    // straight after binding; the line edit only refreshes on notification.
    void assignMemAPI() override
    {
        MemProxy::assignMemAPI();
        if (isBound())
            updateMemAPI();
    }
    void updateMemAPI() override
    {
        log.note();
        // The range is set before the value because QSpinBox clamps setValue to the current range,
        // which would cut a new value to the old bounds.
        setRange(getMemAPIMinimumValue(), getMemAPIMaximumValue());
        setValue(getMemAPICurrentValue());
    }
    RefreshLog log;
};

// Shorthand for expected addresses, in ParamAddress's own argument order.
ParamAddress adr(int b, int t, int c, int p)
{
    return ParamAddress(b, t, c, p);
}

class MemoryBinding : public ::testing::Test {
protected:
    // displayFormat, online and ccOfSelectedKnob sit one level down under inner, so binding must
    // reach nested children. numeric gets its position from setNumericAddress. All of them belong
    // to view through Qt parents, so tests that delete one set its pointer to null.
    void SetUp() override
    {
        inner = new QWidget(&view);
        displayFormat = new BoundSpin(inner, QStringLiteral("knobA1/displayFormat"));
        templateName = new BoundLineEdit(&view, QStringLiteral("templateName"));
        online = new BoundLineEdit(inner, QStringLiteral("isOnline"));
        ccOfSelectedKnob = new BoundSpin(inner, QStringLiteral("ccNumber"));
        numeric = new BoundSpin(&view);
        numeric->setNumericAddress(14, -1);
        unaddressed = new BoundLineEdit(&view);
    }
    // Controllers are made first, because assigning a bank and a template works through them.
    void bindView(int bank, int templ)
    {
        createMemProxyController(&factory, &view);
        assignBank(&view, bank);
        assignTemplate(&view, templ);
    }

    // The members are destroyed in reverse order: view, and with it every control, goes before
    // factory and api. That way each control's destructor can still unregister from a live API.
    RemoteMemAPI api;
    MemControllerFactory factory{&api};
    QWidget view;
    QWidget* inner = nullptr;
    BoundSpin* displayFormat = nullptr;
    BoundLineEdit* templateName = nullptr;
    BoundLineEdit* online = nullptr;
    BoundSpin* ccOfSelectedKnob = nullptr;
    BoundSpin* numeric = nullptr;
    BoundLineEdit* unaddressed = nullptr;
};

TEST_F(MemoryBinding, TreeIsBoundAndFollowsTheView)
{
    // The named addresses take bank 0 and template 7 from the view. numeric keeps the 14 and -1
    // set in SetUp. The control with no address is skipped.
    bindView(0, 7);
    EXPECT_EQ(displayFormat->getParamAddress(), adr(0, 7, 0, 2));
    EXPECT_EQ(templateName->getParamAddress(), adr(0, 7, 13, -1));
    EXPECT_EQ(online->getParamAddress(), adr(-2, -1, -1, -1));
    EXPECT_EQ(ccOfSelectedKnob->getParamAddress(), adr(0, 7, 0, 1));
    EXPECT_EQ(numeric->getParamAddress(), adr(0, 7, 14, -1));
    EXPECT_FALSE(unaddressed->isBound());

    // Moving to another knob moves only the controls that take the knob from
    // the view; names that fix a knob or a template-level field keep it.
    assignController(&view, 4);
    EXPECT_EQ(ccOfSelectedKnob->getParamAddress(), adr(0, 7, 4, 1));
    EXPECT_EQ(displayFormat->getParamAddress(), adr(0, 7, 0, 2));
    EXPECT_EQ(templateName->getParamAddress(), adr(0, 7, 13, -1));

    // Editor-wide values stay where they are whatever bank the view shows.
    assignBank(&view, 3);
    EXPECT_EQ(online->getParamAddress(), adr(-2, -1, -1, -1));
    EXPECT_EQ(displayFormat->getParamAddress(), adr(3, 7, 0, 2));
    EXPECT_EQ(numeric->getParamAddress(), adr(3, 7, 14, -1));
}

TEST_F(MemoryBinding, ControlsShowTheValueOfTheirNewAddress)
{
    // Values are placed at template 8 before binding, so only moving the view there can show them.
    api.setParam(adr(0, 8, 13, -1), QStringLiteral("Strings"));
    api.setParam(adr(0, 8, 0, 2), 1L);
    bindView(0, 7);
    // Bound at template 7, where nothing was written, the spin box shows 0, while its maximum of 1
    // comes from the parameter at (0,7,0,2).
    EXPECT_EQ(displayFormat->value(), 0);
    EXPECT_EQ(displayFormat->maximum(), 1);
    assignTemplate(&view, 8);
    EXPECT_EQ(templateName->text(), QStringLiteral("Strings"));
    EXPECT_EQ(displayFormat->value(), 1);
}

TEST_F(MemoryBinding, WritesGoThroughTheMemoryAndRefreshEveryControlThere)
{
    bindView(0, 7);
    // The twin gets its own controller and address but the same parameter, so it only changes
    // through the memory's notification.
    auto* twin = new BoundSpin(&view, QStringLiteral("knobA1/displayFormat"));
    createMemProxyController(&factory, twin);
    assignBank(twin, 0);
    assignTemplate(twin, 7);

    displayFormat->setMemAPICurrentValue(1);
    EXPECT_EQ(api.getParam(adr(0, 7, 0, 2)).getCurrentValue(), 1);
    EXPECT_EQ(twin->value(), 1);
    templateName->setMemAPIString(QStringLiteral("Pad"));
    EXPECT_EQ(api.getParamQString(adr(0, 7, 13, -1)), QStringLiteral("Pad"));
    EXPECT_EQ(templateName->text(), QStringLiteral("Pad"));
    EXPECT_EQ(api.getParam(adr(-3, -1, -1, -1)).getCurrentValue(), 1);

    // A change made inside the memory reaches the control bound by "isOnline" without going
    // through any control.
    api.setONLINEstate(1);
    EXPECT_EQ(online->getMemAPICurrentValue(), 1);
}

TEST_F(MemoryBinding, UnboundProxyReportsNeutralValuesAndIgnoresWrites)
{
    EXPECT_FALSE(templateName->isBound());
    EXPECT_EQ(templateName->getMemAPICurrentValue(), 0);
    EXPECT_EQ(templateName->getMemAPIMinimumValue(), 0);
    EXPECT_EQ(templateName->getMemAPIMaximumValue(), 0);
    // An unbound proxy returns zeros and a fixed placeholder string instead of reading memory.
    EXPECT_EQ(templateName->getMemAPIString(), QStringLiteral("204143dff"));
    templateName->setMemAPIString(QStringLiteral("x"));
    displayFormat->setMemAPICurrentValue(1);
    EXPECT_EQ(api.getParamQString(adr(0, 0, 13, -1)), QString());
    EXPECT_EQ(api.getParam(adr(0, 0, 0, 2)).getCurrentValue(), 0);
    // A notification to an unbound proxy does not refresh it.
    templateName->paramUpdate();
    EXPECT_EQ(templateName->log.updates, 0);
}

TEST_F(MemoryBinding, BindingTwiceRegistersOncePerControl)
{
    bindView(0, 7);
    const int registered = api.observerCount();
    // Five controls have addresses; the unaddressed one never registers.
    EXPECT_EQ(registered, 5);
    // Binding the same tree again must not register any control a second time.
    createMemProxyController(&factory, &view);
    EXPECT_EQ(api.observerCount(), registered);
    // The destructor's unregister call removes exactly one observer.
    delete templateName;
    EXPECT_EQ(api.observerCount(), registered - 1);
}

TEST_F(MemoryBinding, ClearedNameUnbindsAndCanBindAgain)
{
    bindView(0, 7);
    const int before = api.observerCount();
    // An empty name unbinds and unregisters, so a later write to the old address does not refresh
    // the control.
    templateName->setNamedAddress(QString());
    EXPECT_FALSE(templateName->isBound());
    EXPECT_EQ(api.observerCount(), before - 1);
    const int updates = templateName->log.updates;
    api.setParam(adr(0, 7, 13, -1), QStringLiteral("Ignored"));
    EXPECT_EQ(templateName->log.updates, updates);

    templateName->setNamedAddress(QStringLiteral("vstiName"));
    // An unbound control needs an explicit assignMemAPI after the new name before it is bound
    // again.
    templateName->assignMemAPI();
    EXPECT_TRUE(templateName->isBound());
    EXPECT_EQ(templateName->getParamAddress(), adr(0, 7, 15, -1));
    api.setParam(adr(0, 7, 15, -1), QStringLiteral("Synthia"));
    EXPECT_EQ(templateName->text(), QStringLiteral("Synthia"));

    // Renaming a bound control re-addresses it at once.
    templateName->setNamedAddress(QStringLiteral("knobC3/remoteNumber"));
    EXPECT_EQ(templateName->getParamAddress(), adr(0, 7, 10, 3));
    // Renaming re-addresses the same registration, so the count is back to its value before the
    // name was cleared.
    EXPECT_EQ(api.observerCount(), before);
}

TEST_F(MemoryBinding, NumericAddressesAreSignedBytes)
{
    bindView(1, 2);
    // Arguments are read as signed bytes, so 255 means -1. A -1 keeps the current parameter, which
    // gives (1,2,13,1) rather than a parameter of 255.
    numeric->setNumericAddress(5, 1);
    EXPECT_EQ(numeric->getParamAddress(), adr(1, 2, 5, 1));
    numeric->setNumericAddress(13, 255);
    EXPECT_EQ(numeric->getParamAddress(), adr(1, 2, 13, 1)) << "255 is -1, which keeps the parameter";
}

TEST(MemoryControllerFactory, MakesOnlyPlainControllers)
{
    RemoteMemAPI api;
    MemControllerFactory factory(&api);
    // Only the plain controller type is built; type 1 gives null.
    EXPECT_EQ(factory.CreateController(static_cast<MemControllerFactory::ControllerType>(1)), nullptr);

    MemController* plain = factory.CreateController(MemControllerFactory::PlainMemController, new ParamAddress(0, 2, -1, -1));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(factory.getLastController(), plain);
    EXPECT_EQ(*plain->getParamAddress(), adr(0, 2, -1, -1));
    EXPECT_EQ(plain->getParamAddress()->getAddressTransTable(), factory.getAddressTransTable());
    // The -1 arguments keep bank 0 and template 2 from the first address, and the name is resolved
    // through the factory's shared table to (0,2,5,1).
    plain->setParamAddress(-1, -1, "knobB2/ccNumber");
    EXPECT_EQ(*plain->getParamAddress(), adr(0, 2, 5, 1));
    EXPECT_TRUE(plain->setParam(9L));
    EXPECT_EQ(plain->getParam().getCurrentValue(), 9);
    factory.DeleteController(plain);
    // Deleting the last controller clears the factory's record of it.
    EXPECT_EQ(factory.getLastController(), nullptr);
}

TEST(MemoryControllerFactory, ReplacedAddressKeepsTheRegistration)
{
    RemoteMemAPI api;
    MemControllerFactory factory(&api);
    struct Watcher : MemChangeObserver {
        void paramUpdate() override { ++calls; }
        int calls = 0;
    } watcher;
    std::unique_ptr<MemController> c(factory.CreateController(MemControllerFactory::PlainMemController));
    c->setParamAddressNumeric(0, 0, 0, 1);
    // Assigning an observer does not notify it by itself.
    c->assign(&watcher);
    EXPECT_EQ(watcher.calls, 0);
    // A new address object replaces the old one without a second registration, and the observer is
    // told once.
    c->setParamAddress(new ParamAddress(0, 1, 0, 1));
    EXPECT_EQ(watcher.calls, 1) << "re-addressing tells the new address";
    api.setParam(adr(0, 1, 0, 1), 4L);
    EXPECT_EQ(watcher.calls, 2);
    c.reset();
    // Destroying the controller takes its observer out of the API.
    EXPECT_EQ(api.observerCount(), 0);
}

TEST_F(MemoryBinding, ChangesFromAnotherThreadRefreshOnlyOnTheUserInterfaceThread)
{
    bindView(0, 7);
    const int before = templateName->log.updates;
    QThread* writer = nullptr;
    std::thread midi([&] {
        writer = QThread::currentThread();
        // The writer holds the memory lock and turns off sysex sending around the write. The
        // notification is queued for the user interface thread instead of refreshing the control
        // here.
        std::lock_guard group(api.memoryLock());
        api.setAllowToSendSysExFlag(false);
        api.setParam(adr(0, 7, 13, -1), QStringLiteral("FromKeyboard"));
        api.setAllowToSendSysExFlag(true);
    });
    midi.join();
    EXPECT_EQ(templateName->log.updates, before) << "nothing touched the control on the MIDI thread";
    EXPECT_NE(templateName->text(), QStringLiteral("FromKeyboard"));

    // Only the event loop delivers the queued refresh, and it does so on the application thread.
    QCoreApplication::processEvents();
    EXPECT_EQ(templateName->text(), QStringLiteral("FromKeyboard"));
    EXPECT_EQ(templateName->log.threads, (std::set<QThread*>{QCoreApplication::instance()->thread()}));
    EXPECT_NE(writer, QCoreApplication::instance()->thread());
}

TEST_F(MemoryBinding, BurstFromAnotherThreadWhileTheEventLoopRuns)
{
    bindView(0, 7);
    std::atomic<bool> done{false};
    std::thread midi([&] {
        // 128 writes to one value, then one write to another, while the main thread pumps events
        // in 5 ms slices for at most 10 s.
        for (int i = 0; i <= 127; ++i)
            api.setParam(adr(0, 7, 0, 1), long(i));
        api.setParam(adr(0, 7, 0, 2), 1L);
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    midi.join();
    // Delivers whatever the loop left queued after the writer finished, so only the final values
    // 127 and 1 are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(ccOfSelectedKnob->value(), 127);
    EXPECT_EQ(displayFormat->value(), 1);
    EXPECT_EQ(ccOfSelectedKnob->log.threads, (std::set<QThread*>{QCoreApplication::instance()->thread()}));
    EXPECT_EQ(displayFormat->log.threads, (std::set<QThread*>{QCoreApplication::instance()->thread()}));
}

TEST_F(MemoryBinding, PendingRefreshIsDroppedWithItsControl)
{
    bindView(0, 7);
    // A sibling bound to the same value survives and shows what the event
    // loop delivers.
    auto* sibling = new BoundLineEdit(&view, QStringLiteral("templateName"));
    createMemProxyController(&factory, sibling);
    assignTemplate(sibling, 7);
    const int registered = api.observerCount();
    const int siblingBefore = sibling->log.updates;
    const int doomedBefore = templateName->log.updates;
    // Taken now because the shared count carries refreshes from earlier tests.
    const int everywhereBefore = RefreshLog::everywhere;

    std::thread midi([&] { api.setParam(adr(0, 7, 13, -1), QStringLiteral("Late")); });
    midi.join();
    // Both refreshes are queued, neither has run yet.
    ASSERT_EQ(sibling->log.updates, siblingBefore);
    ASSERT_EQ(templateName->log.updates, doomedBefore);

    delete templateName;
    templateName = nullptr;
    EXPECT_EQ(api.observerCount(), registered - 1) << "the API still holds the deleted control";

    // Delivering the queued refreshes must reach only the survivor; a refresh
    // that reached the deleted control would be a use after free, which the
    // address sanitizer reports and which would also show here as a count.
    QCoreApplication::processEvents();
    EXPECT_EQ(sibling->log.updates, siblingBefore + 1);
    EXPECT_EQ(RefreshLog::everywhere, everywhereBefore + 1) << "a refresh ran for the deleted control";
    EXPECT_EQ(sibling->text(), QStringLiteral("Late"));

    // A later change from another thread still reaches the survivor and
    // nothing else.
    std::thread again([&] { api.setParam(adr(0, 7, 13, -1), QStringLiteral("Later")); });
    again.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(sibling->log.updates, siblingBefore + 2);
    EXPECT_EQ(RefreshLog::everywhere, everywhereBefore + 2);
    EXPECT_EQ(sibling->text(), QStringLiteral("Later"));
}

TEST_F(MemoryBinding, ControlDeletedWhileAnotherThreadWrites)
{
    bindView(0, 7);
    auto* sibling = new BoundSpin(&view, QStringLiteral("knobA1/ccNumber"));
    createMemProxyController(&factory, sibling);
    assignTemplate(sibling, 7);
    const int registered = api.observerCount();

    // The keyboard writes while the user interface thread takes a bound
    // control down: every notification either reaches it before it leaves
    // the API or not at all.
    std::atomic<bool> started{false};
    // started is set after the first write, so the deletion below falls inside the burst.
    std::thread midi([&] {
        for (int i = 0; i <= 127; ++i) {
            api.setParam(adr(0, 7, 0, 1), long(i));
            started = true;
        }
    });
    while (!started)
        std::this_thread::yield();
    delete ccOfSelectedKnob;
    ccOfSelectedKnob = nullptr;
    midi.join();
    EXPECT_EQ(api.observerCount(), registered - 1);
    QCoreApplication::processEvents();
    // The sibling on the same parameter still gets the last value once the queued refreshes are
    // delivered.
    EXPECT_EQ(sibling->value(), 127);
}

TEST_F(MemoryBinding, ControlReaddressedWhileAnotherThreadWrites)
{
    bindView(0, 7);
    std::atomic<bool> started{false};
    std::thread midi([&] {
        for (int i = 0; i <= 127; ++i) {
            // Writes to (0,7,5,1), the address the control is moved to during the burst.
            api.setParam(adr(0, 7, 5, 1), long(i));
            started = true;
        }
    });
    while (!started)
        std::this_thread::yield();
    // Moved onto the value being written, and bound again there.
    ccOfSelectedKnob->setNamedAddress(QStringLiteral("knobB2/ccNumber"));
    midi.join();
    QCoreApplication::processEvents();
    // The new name resolves with the view's bank and template, and the last written value arrives
    // after re-binding.
    EXPECT_EQ(ccOfSelectedKnob->getParamAddress(), adr(0, 7, 5, 1));
    EXPECT_EQ(ccOfSelectedKnob->value(), 127);
}

} // namespace
