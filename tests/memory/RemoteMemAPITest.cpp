/*
 * Tests RemoteMemAPI by giving it a FakeRouteProvider that shares a RouteLog with the test, so
 * each route call the API makes becomes a string the test can compare with an expected list. The
 * MemoryApi fixture opens no route on its own; tests call openRoute or goOnline, then drain the
 * log so the comparison covers only the calls under test. Table tests build a fresh API for each
 * row and check several things after one write: the return value, the observer calls, the
 * file-edit and library-edit flags, and the logged calls. The other tests cover observer order and
 * removal, bank holds, copy, exchange, initialize, store, route setup and failure, lifetime,
 * signals and two writers on two threads. CountingObserver counts paramUpdate calls and can append
 * its name to a shared vector to record the order.
 */
#include "FakeRoute.h"

#include "editor/memory/MemChangeObserver.h"
#include "editor/memory/RemoteMemAPI.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Single-component addresses of the file-edit flag, the library-edit flag and the on-line state;
// the fixture helpers and several tests read or watch them through these names.
const ParamAddress kFileEdit(-3, -1, -1, -1);
const ParamAddress kLibraryEdit(-5, -1, -1, -1);
const ParamAddress kOnline(-2, -1, -1, -1);

// Counts paramUpdate calls; when given an order vector it also appends its name, so several
// observers sharing one vector record the sequence in which the API reached them.
struct CountingObserver : MemChangeObserver {
    // Both arguments default, so `CountingObserver watcher;` counts without recording order.
    explicit CountingObserver(std::string n = {}, std::vector<std::string>* o = nullptr)
        : name(std::move(n))
        , order(o)
    {
    }
    void paramUpdate() override
    {
        ++calls;
        if (order)
            order->push_back(name);
    }
    std::string name;
    // Not owned; null means nothing is recorded. The vector must outlive every notification this
    // observer can receive.
    std::vector<std::string>* order;
    int calls = 0;
};

// Each test gets an API whose route provider writes into log. The provider is moved into api,
// while the shared log stays readable by the test and its *Result fields steer what the fake
// returns.
class MemoryApi : public ::testing::Test {
protected:
    // Runs before every test body and installs only the provider; no route is open until a test
    // asks for one.
    void SetUp() override { api.setRouteProvider(std::make_unique<FakeRouteProvider>(log)); }

    void openRoute()
    {
        ASSERT_TRUE(api.createMIDIComunicationRoute(0, 4, 4));
        // Drops the closeRoute/openInput/openOutput entries of route creation, so later expected
        // lists start after the route exists.
        log->take();
    }
    void goOnline()
    {
        openRoute();
        api.setONLINEstate(1);
    }
    int fileEditFlag() { return api.getParam(kFileEdit).getCurrentValue(); }
    int libraryEditFlag() { return api.getParam(kLibraryEdit).getCurrentValue(); }

    // Shared so the provider held inside api and the test body see one log; log is still readable
    // after api is gone.
    std::shared_ptr<RouteLog> log = std::make_shared<RouteLog>();
    RemoteMemAPI api;
};

// One table row: the address and value written, the on-line and send-permission state before the
// write, and the expected return, file-edit flag value and logged route calls.
struct NumericWriteCase {
    const char* label;
    ParamAddress address;
    long value;
    bool online;
    bool allowedToSend;
    bool changed;
    int fileEditFlag;
    Calls calls;
};

TEST_F(MemoryApi, NumericWriteFlowTable)
{
    // Example row "CC of another template on-line": writing 42 to (0,3,5,1) returns true, calls
    // the watcher once, raises the file flag to 1 and logs only "sendBulk 0,3". The same write to
    // bank 1 still marks the file but sends nothing, and value 128 is refused with no flag and no
    // call.
    const NumericWriteCase cases[] = {
        {"CC in bank 0 on-line", {0, 0, 5, 1}, 42, true, true, true, 1,
            {"enqueue (0, 0, 5, 1)=42", "sendMessage"}},
        // A change message would land in the template the keyboard shows.
        {"CC of another template on-line", {0, 3, 5, 1}, 42, true, true, true, 1, {"sendBulk 0,3"}},
        {"CC in bank 1 on-line", {1, 3, 5, 1}, 42, true, true, true, 1, {}},
        {"CC in bank 5 on-line", {5, 3, 5, 1}, 42, true, true, true, 0, {}},
        {"CC with sending suppressed", {0, 3, 5, 1}, 42, true, false, true, 1, {}},
        {"CC off-line", {0, 3, 5, 1}, 42, false, true, true, 1, {}},
        {"CC out of range", {0, 3, 5, 1}, 128, true, true, false, 0, {}},
        {"display format", {0, 0, 11, 2}, 1, true, true, true, 1,
            {"enqueue (0, 0, 11, 2)=1", "sendMessage"}},
        {"control type", {0, 0, 14, -1}, 1, true, true, true, 1,
            {"enqueue (0, 0, 14, -1)=1", "sendMessage"}},
        {"bank available flag", {0, 51, -1, -1}, 0, true, true, true, 0, {}},
        {"bank edit flag", {-6, -1, -1, -1}, 1, true, true, true, 0, {}},
        {"library edit flag", {-5, -1, -1, -1}, 1, true, true, true, 0, {}},
        {"current template", {0, 52, -1, -1}, 7, true, true, true, 1,
            {"enqueue (0, 52, -1, -1)=7", "sendMessage"}},
        {"no such bank", {12, 0, 0, 1}, 7, true, true, false, 0, {}},
    };
    // Each row uses its own RemoteMemAPI so values and flags from earlier rows cannot affect it;
    // only log is shared, which is why it is drained at 101 and 116.
    for (const NumericWriteCase& c : cases) {
        RemoteMemAPI fresh;
        fresh.setRouteProvider(std::make_unique<FakeRouteProvider>(log));
        ASSERT_TRUE(fresh.createMIDIComunicationRoute(0, 4, 4));
        // The on-line state and send permission are set before the log is drained, so any calls
        // they cause stay out of the comparison.
        fresh.setONLINEstate(c.online ? 1 : 0);
        fresh.setAllowToSendSysExFlag(c.allowedToSend);
        log->take();

        // watcher listens on the written address, fileFlagWatcher on the file-edit flag. The
        // addresses are passed by pointer, so the local copies must live until the unregistering
        // at the end of the loop.
        CountingObserver watcher, fileFlagWatcher;
        ParamAddress watched = c.address;
        ParamAddress fileFlag = kFileEdit;
        fresh.registObserver(&watched, &watcher);
        fresh.registObserver(&fileFlag, &fileFlagWatcher);

        EXPECT_EQ(fresh.setParam(c.address, c.value), c.changed) << c.label;
        EXPECT_EQ(watcher.calls, c.changed ? 1 : 0) << c.label;
        EXPECT_EQ(fresh.getParam(kFileEdit).getCurrentValue(), c.fileEditFlag) << c.label;
        // fileEditFlag doubles as the expected call count: 1 means the flag went from 0 to 1 and
        // was announced once, 0 means it was never touched.
        EXPECT_EQ(fileFlagWatcher.calls, c.fileEditFlag) << c.label << ": the raised flag is announced";
        // Only an explicit write of the library flag raises it.
        EXPECT_EQ(fresh.getParam(kLibraryEdit).getCurrentValue(), c.address.isLibraryEditFlagAdr() ? 1 : 0)
            << c.label;
        EXPECT_EQ(log->take(), c.calls) << c.label;
        // Writing the same value again changes, tells and sends nothing.
        EXPECT_FALSE(fresh.setParam(c.address, c.value)) << c.label;
        // Still the count from the first write, so the repeat notified no one.
        EXPECT_EQ(watcher.calls, c.changed ? 1 : 0) << c.label;
        EXPECT_TRUE(log->take().empty()) << c.label;
        // Unregister before watcher and the watched addresses go out of scope at the end of this
        // iteration.
        fresh.unregistObserver(&watcher);
        fresh.unregistObserver(&fileFlagWatcher);
    }
}

// Like NumericWriteCase without the state columns; every text row runs on-line with sending
// allowed.
struct TextWriteCase {
    const char* label;
    ParamAddress address;
    const char* text;
    bool changed;
    int fileEditFlag;
    Calls calls;
};

TEST_F(MemoryApi, TextWriteFlowTable)
{
    // "too long a display name" writes 16 characters and is refused, leaving the flag at 0 and the
    // log empty. File-name and bank 5 writes change the value but neither mark the file nor send.
    const TextWriteCase cases[] = {
        {"display name in bank 0", {0, 0, 0, 0}, "Cutoff", true, 1,
            {"enqueue (0, 0, 0, 0)='Cutoff'", "sendMessage"}},
        {"display name in bank 1", {1, 2, 0, 0}, "Cutoff", true, 1, {}},
        {"remote tag ID", {0, 0, 0, 3}, "100000401", true, 1,
            {"enqueue (0, 0, 0, 3)='100000401'", "sendMessage"}},
        {"template name", {0, 0, 13, -1}, "Lead", true, 1,
            {"enqueue (0, 0, 13, -1)='Lead'", "sendMessage"}},
        {"template name of another template", {0, 2, 13, -1}, "Lead", true, 1, {"sendBulk 0,2"}},
        {"too long a display name", {0, 2, 0, 0}, "1234567890123456", false, 0, {}},
        {"file name", {-4, -1, -1, -1}, "/tmp/x.X5R", true, 0, {}},
        {"library bank", {5, 2, 15, -1}, "Synthia", true, 0, {}},
    };
    for (const TextWriteCase& c : cases) {
        RemoteMemAPI fresh;
        fresh.setRouteProvider(std::make_unique<FakeRouteProvider>(log));
        ASSERT_TRUE(fresh.createMIDIComunicationRoute(0, 4, 4));
        fresh.setONLINEstate(1);
        log->take();
        CountingObserver watcher;
        ParamAddress watched = c.address;
        fresh.registObserver(&watched, &watcher);

        // The table holds UTF-8 literals; they are converted to QString for the text overload of
        // setParam.
        EXPECT_EQ(fresh.setParam(c.address, QString::fromUtf8(c.text)), c.changed) << c.label;
        EXPECT_EQ(watcher.calls, c.changed ? 1 : 0) << c.label;
        EXPECT_EQ(fresh.getParam(kFileEdit).getCurrentValue(), c.fileEditFlag) << c.label;
        EXPECT_EQ(log->take(), c.calls) << c.label;
        fresh.unregistObserver(&watcher);
    }
}

TEST_F(MemoryApi, ReceivedValuesAreNotSentBackButStillMarkTheFile)
{
    goOnline();
    {
        // Holding memoryLock makes the permission toggle, the write and the restore one group. The
        // concurrent test at the end uses the same pattern from another thread.
        std::lock_guard group(api.memoryLock());
        api.setAllowToSendSysExFlag(false);
        EXPECT_TRUE(api.setParam(ParamAddress(0, 0, 0, 1), 12L));
        api.setAllowToSendSysExFlag(true);
    }
    // The suppressed write sent nothing, yet the file flag below was still raised and permission
    // is back on afterwards.
    EXPECT_TRUE(log->take().empty());
    EXPECT_EQ(fileEditFlag(), 1);
    EXPECT_TRUE(api.isAllowToSendSysEx());
}

// Raising the flag is counted, not a bool. Deny, deny, allow leaves 1, so raising stays denied.
// Allow, allow then ends at 0, not -1, so the later deny brings it to 1 and it is denied again.
TEST_F(MemoryApi, DeniedRaisingStillSendsAndCountsDownToZeroOnly)
{
    goOnline();
    api.denyToRaiseFileEditFlag();
    api.denyToRaiseFileEditFlag();
    api.allowToRaiseFileEditFlag();
    EXPECT_FALSE(api.isAllowToRaiseFileEditFlag());
    // With raising denied the write still succeeds and is still sent; only the flag stays 0.
    EXPECT_TRUE(api.setParam(ParamAddress(0, 0, 0, 1), 5L));
    EXPECT_EQ(fileEditFlag(), 0);
    EXPECT_EQ(log->take(), (Calls{"enqueue (0, 0, 0, 1)=5", "sendMessage"}));
    api.allowToRaiseFileEditFlag();
    api.allowToRaiseFileEditFlag();
    EXPECT_TRUE(api.isAllowToRaiseFileEditFlag());
    api.denyToRaiseFileEditFlag();
    EXPECT_FALSE(api.isAllowToRaiseFileEditFlag()) << "the count stayed at 0, not -1";
}

// Observers of the same address are called in registration order, and an address that differs only
// in its last component is not called.
TEST_F(MemoryApi, ObserversAreToldOnlyForTheirAddressInOrder)
{
    std::vector<std::string> order;
    CountingObserver first("first", &order), second("second", &order), other("other", &order);
    ParamAddress a(0, 3, 5, 1), b(0, 3, 5, 1), c(0, 3, 5, 2);
    api.registObserver(&a, &first);
    api.registObserver(&b, &second);
    api.registObserver(&c, &other);
    api.setParam(ParamAddress(0, 3, 5, 1), 9L);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));

    // The registration refers to the observer's own address.
    order.clear();
    // The API keeps the pointer to a, so editing a after registering moves first to a different
    // match without registering again.
    a.setParamAddress(-1, -1, -1, 2);
    api.setParam(ParamAddress(0, 3, 5, 2), 1L);
    // first now matches (0,3,5,2) and comes before other because it was registered earlier.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "other"}));

    // Two registrations mean two calls; unregistering removes both.
    order.clear();
    // A second registration of first, this time on c. Trace: first via a (registered first), then
    // other (registered on c), then first again via c.
    api.registObserver(&c, &first);
    api.notifyObserver(ParamAddress(0, 3, 5, 2));
    EXPECT_EQ(order, (std::vector<std::string>{"first", "other", "first"}));
    // Takes only the observer, and both of first's registrations are gone afterwards.
    api.unregistObserver(&first);
    order.clear();
    api.notifyObserver(ParamAddress(0, 3, 5, 2));
    EXPECT_EQ(order, (std::vector<std::string>{"other"}));
}

TEST_F(MemoryApi, DestroyedObserverIsNeverCalled)
{
    ParamAddress a(0, 0, 0, 1);
    {
        CountingObserver gone;
        api.registObserver(&a, &gone);
        // getMemAPI reports the API the observer was registered with.
        EXPECT_EQ(gone.getMemAPI(), &api);
        EXPECT_EQ(api.observerCount(), 1);
    }
    // The observer's destructor removed its registration, so the count drops from 1 to 0.
    EXPECT_EQ(api.observerCount(), 0);
    // A changed value at the address gone watched reaches no destroyed object and still returns
    // true.
    EXPECT_TRUE(api.setParam(a, 3L));
}

// An observer may drop itself (a control closing on a change) during a walk.
struct SelfRemovingObserver : MemChangeObserver {
    // Removes itself from inside paramUpdate, so the API's notification walk must keep going while
    // its list shrinks under it.
    void paramUpdate() override
    {
        ++calls;
        getMemAPI()->unregistObserver(this);
    }
    int calls = 0;
};

TEST_F(MemoryApi, ObserverMayUnregisterDuringNotification)
{
    ParamAddress a(0, 0, 0, 1);
    SelfRemovingObserver leaving;
    CountingObserver staying;
    api.registObserver(&a, &leaving);
    api.registObserver(&a, &staying);
    // First write: leaving is called and drops out, and staying is still reached. Second write:
    // only staying is called. That gives 1 and 2, with one registration left.
    api.setParam(a, 3L);
    api.setParam(a, 4L);
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(staying.calls, 2);
    EXPECT_EQ(api.observerCount(), 1);
}

// notified lists indexes into addresses and observers of the entries expected to be called.
struct ScopeCase {
    const char* label;
    int scope; // 0 bank, 1 template, 2 controller
    std::vector<int> notified;
};

TEST_F(MemoryApi, NotifyAllFormsCompareLeadingComponents)
{
    // Trace for the controller scope (0,3,5): only indexes 0 and 1 match. Template (0,3) adds 2
    // and the template-level entry 3. Bank 0 adds 4 and 6, but never 5, which is in bank 1.
    std::vector<ParamAddress> addresses = {
        {0, 3, 5, 1}, {0, 3, 5, 2}, {0, 3, 6, 1}, {0, 3, 13, -1}, {0, 4, 5, 1}, {1, 3, 5, 1}, {0, 52, -1, -1},
    };
    // Sized once before any registration, so the observer pointers given to the API stay valid;
    // nothing is pushed afterwards.
    std::vector<CountingObserver> observers(addresses.size());
    for (std::size_t i = 0; i < addresses.size(); ++i)
        api.registObserver(&addresses[i], &observers[i]);
    const ScopeCase cases[] = {
        {"bank", 0, {0, 1, 2, 3, 4, 6}},
        {"template", 1, {0, 1, 2, 3}},
        {"controller", 2, {0, 1}},
    };
    for (const ScopeCase& c : cases) {
        // Counts are reset so each scope is judged only by its own notify call.
        for (auto& o : observers)
            o.calls = 0;
        if (c.scope == 0)
            api.notifyObserverOfBankAllParam(0);
        else if (c.scope == 1)
            api.notifyObserverOfTemplateAllParam(0, 3);
        else
            api.notifyObserverOfControllerAllParam(0, 3, 5);
        std::vector<int> seen;
        for (std::size_t i = 0; i < observers.size(); ++i) {
            if (observers[i].calls)
                seen.push_back(int(i));
        }
        EXPECT_EQ(seen, c.notified) << c.label;
    }
    // Unregister before the vector and addresses are destroyed.
    for (auto& o : observers)
        api.unregistObserver(&o);
}

TEST_F(MemoryApi, AHeldBankTellsItsObserversOnceWhenTheHoldEnds)
{
    // Creates banks until index 8 exists; a negative result from createBank stops the test.
    while (api.getQuantityOfBank() < 9)
        ASSERT_GE(api.createBank(), 0);
    ParamAddress inHeld(8, 3, 5, 1), otherInHeld(8, 0, 0, 1), elsewhere(4, 3, 5, 1);
    CountingObserver held, alsoHeld, other;
    api.registObserver(&inHeld, &held);
    api.registObserver(&otherInHeld, &alsoHeld);
    api.registObserver(&elsewhere, &other);
    {
        std::lock_guard lock(api.memoryLock());
        // While bank 8 is held, its three writes notify nobody, while the bank 4 write notifies at
        // once. Releasing notifies every observer of bank 8 once, including alsoHeld whose value
        // never changed, and keeps the last value, 30.
        api.holdNotificationsOfBank(8);
        for (int v : {10, 20, 30})
            ASSERT_TRUE(api.setParam(inHeld, long(v)));
        ASSERT_TRUE(api.setParam(elsewhere, 7L));
        EXPECT_EQ(held.calls, 0);
        EXPECT_EQ(other.calls, 1) << "other banks are told as they change";
        api.releaseNotificationsOfBank();
    }
    EXPECT_EQ(held.calls, 1);
    EXPECT_EQ(alsoHeld.calls, 1) << "the whole bank hears once";
    EXPECT_EQ(api.getParam(inHeld).getCurrentValue(), 30);

    // A hold in which nothing changed tells nobody; after it, values are
    // told one by one again.
    api.holdNotificationsOfBank(8);
    api.releaseNotificationsOfBank();
    EXPECT_EQ(held.calls, 1);
    api.setParam(inHeld, 40L);
    EXPECT_EQ(held.calls, 2);
    EXPECT_EQ(alsoHeld.calls, 1);
    // Unregister while the observers and addresses are still alive.
    for (auto* o : {&held, &alsoHeld, &other})
        api.unregistObserver(o);
}

TEST_F(MemoryApi, OnlineStateTellsItsObserversOnly)
{
    CountingObserver watcher;
    ParamAddress online = kOnline;
    api.registObserver(&online, &watcher);
    // Returns true only on the first change; a repeated 1 and a 2 both return false and notify no
    // one.
    EXPECT_TRUE(api.setONLINEstate(1));
    EXPECT_FALSE(api.setONLINEstate(1));
    EXPECT_FALSE(api.setONLINEstate(2));
    EXPECT_EQ(watcher.calls, 1);
    EXPECT_TRUE(api.isONLINE());
    // The on-line state is not a file edit.
    EXPECT_EQ(fileEditFlag(), 0);
}

TEST_F(MemoryApi, CopyTemplateOntoEqualTemplateTellsNobodyButMarksTheFile)
{
    CountingObserver watcher;
    ParamAddress watched(0, 4, 0, 1);
    api.registObserver(&watched, &watcher);
    // copyTemplate takes source bank/template, then target bank/template. Copying onto an equal
    // template returns false and notifies no one, but still marks the file.
    EXPECT_FALSE(api.copyTemplate(2, 3, 0, 4));
    EXPECT_EQ(watcher.calls, 0);
    EXPECT_EQ(fileEditFlag(), 1);

    api.setParam(ParamAddress(2, 3, 0, 1), 33L);
    EXPECT_TRUE(api.copyTemplate(2, 3, 0, 4));
    EXPECT_EQ(watcher.calls, 1);
    // After bank 2 template 3 got value 33, the copy changes (0,4,0,1) to 33 and notifies once.
    EXPECT_EQ(api.getParam(watched).getCurrentValue(), 33);

    EXPECT_EQ(libraryEditFlag(), 0);
    // A copy into bank 5 raises the library flag; target bank 9 is refused.
    EXPECT_TRUE(api.copyTemplate(2, 3, 5, 0));
    EXPECT_EQ(libraryEditFlag(), 1);
    EXPECT_FALSE(api.copyTemplate(2, 3, 9, 0));
}

TEST_F(MemoryApi, CopyBankAlwaysAnnouncesAndSetsFlags)
{
    CountingObserver watcher;
    ParamAddress watched(0, 49, 11, 3);
    api.registObserver(&watched, &watcher);
    // copyBank(source, target): copying bank 5 onto bank 0 returns true, notifies the watcher in
    // bank 0 and marks bank 0 available.
    EXPECT_TRUE(api.copyBank(5, 0));
    EXPECT_EQ(watcher.calls, 1);
    EXPECT_EQ(fileEditFlag(), 1);
    EXPECT_EQ(api.getBankAvailableFlag(0), 1);

    // Clearing the file flag by a direct write, so the check after activateLibraryEdit depends on
    // that call alone.
    api.setParam(kFileEdit, 0L);
    api.setupLibraryBank();
    EXPECT_EQ(libraryEditFlag(), 0);
    EXPECT_EQ(api.getBankAvailableFlag(5), 1);
    // Bank 2 onto bank 5 raises the library flag; copying onto bank 9 fails at the end.
    EXPECT_TRUE(api.copyBank(2, 5));
    EXPECT_EQ(libraryEditFlag(), 1);

    api.activateLibraryEdit();
    EXPECT_EQ(fileEditFlag(), 0) << "library activation does not mark the file";
    EXPECT_TRUE(api.isAllowToRaiseFileEditFlag());
    EXPECT_FALSE(api.copyBank(0, 9));
}

TEST_F(MemoryApi, EvacuateAndRestoreRoundTrip)
{
    while (api.getQuantityOfBank() < 9)
        api.createBank();
    api.setParam(ParamAddress(0, 1, 13, -1), QStringLiteral("Current"));
    api.setParam(ParamAddress(4, 1, 13, -1), QStringLiteral("Import"));
    // Saves bank 4 and the bank 0 names; the "Broken" writes afterwards are undone by the restore,
    // so both names read back as before.
    api.evacuateSpecificBankAndEditBuff(4);
    api.setParam(ParamAddress(0, 1, 13, -1), QStringLiteral("Broken"));
    api.setParam(ParamAddress(4, 1, 13, -1), QStringLiteral("Broken"));
    api.restoreSpecificBankAndEditBuff(4);
    EXPECT_EQ(api.getParamQString(ParamAddress(0, 1, 13, -1)), QStringLiteral("Current"));
    EXPECT_EQ(api.getParamQString(ParamAddress(4, 1, 13, -1)), QStringLiteral("Import"));
}

TEST_F(MemoryApi, ExchangesNotifyAndSendCurrentBankSides)
{
    goOnline();
    std::vector<std::string> order;
    CountingObserver a("a", &order), b("b", &order);
    ParamAddress addrA(0, 2, 0, 1), addrB(1, 6, 0, 1);
    api.registObserver(&addrA, &a);
    api.registObserver(&addrB, &b);
    // Gives the bank 1 side a value so the exchanges below move something visible.
    api.setParam(ParamAddress(1, 6, 0, 1), 20L);
    order.clear();
    log->take();

    // Observers are told b then a, and only the bank 0 side is sent, as one bulk of template 2.
    EXPECT_TRUE(api.exchangeTemplate(0, 2, 1, 6));
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(log->take(), (Calls{"sendBulk 0,2"}));

    // Both sides in bank 0: B's bulk first; an unchanged exchange still sends.
    EXPECT_FALSE(api.exchangeTemplate(0, 3, 0, 4));
    // Both templates are equal, so the exchange returns false but still sends both bulks, template
    // 4's first.
    EXPECT_EQ(log->take(), (Calls{"sendBulk 0,4", "sendBulk 0,3"}));

    order.clear();
    // Swaps controller 0 of template 2 with controller 3 of template 7 in bank 0; both are sent,
    // and the 20 moved into template 2 by the template exchange now sits at (0,7,3,1).
    EXPECT_TRUE(api.exchangeController(0, 2, 0, 0, 7, 3));
    EXPECT_EQ(order, (std::vector<std::string>{"a"}));
    EXPECT_EQ(log->take(), (Calls{"sendParamChangeOfController 0,2,0", "sendParamChangeOfController 0,7,3"}));
    EXPECT_EQ(api.getParam(ParamAddress(0, 7, 3, 1)).getCurrentValue(), 20);

    api.setONLINEstate(0);
    // Off-line the swap still happens but nothing is logged; bank 12 is refused.
    EXPECT_TRUE(api.exchangeController(0, 2, 0, 0, 7, 3));
    EXPECT_TRUE(log->take().empty());
    EXPECT_FALSE(api.exchangeController(0, 2, 12, 0, 7, 3));
}

TEST_F(MemoryApi, ExchangeMarksFileOnlyWithinEditorBanks)
{
    // Swapping bank 2 with bank 0 leaves both flags at 0, swapping bank 0 with bank 1 marks the
    // file, and swapping bank 1 with bank 5 raises the library flag.
    api.setParam(ParamAddress(2, 0, 0, 1), 9L);
    EXPECT_TRUE(api.exchangeTemplate(2, 0, 0, 0));
    EXPECT_EQ(fileEditFlag(), 0);
    EXPECT_EQ(libraryEditFlag(), 0);
    EXPECT_TRUE(api.exchangeTemplate(0, 0, 1, 0));
    EXPECT_EQ(fileEditFlag(), 1);
    EXPECT_TRUE(api.exchangeTemplate(1, 0, 5, 0));
    EXPECT_EQ(libraryEditFlag(), 1);
}

TEST_F(MemoryApi, InitializeTemplateAlwaysNotifiesAndNeverMarks)
{
    CountingObserver watcher;
    ParamAddress watched(0, 5, 13, -1);
    api.registObserver(&watched, &watcher);
    // An already-initial template returns false but still notifies its observers.
    EXPECT_FALSE(api.initializeTemplate(0, 5));
    EXPECT_EQ(watcher.calls, 1);
    api.setParam(ParamAddress(0, 5, 13, -1), QStringLiteral("x"));
    api.setParam(kFileEdit, 0L);
    watcher.calls = 0;
    // Clearing a changed name returns true and notifies, yet the file flag, cleared just before,
    // stays 0.
    EXPECT_TRUE(api.initializeTemplate(0, 5));
    EXPECT_EQ(watcher.calls, 1);
    EXPECT_EQ(fileEditFlag(), 0);
    EXPECT_EQ(api.getParamQString(watched), QString());
}

TEST_F(MemoryApi, TemplateSelectHoldForcesOneChange)
{
    goOnline();
    CountingObserver watcher;
    ParamAddress current(0, 52, -1, -1);
    api.registObserver(&current, &watcher);
    // The hold makes the next write of the current template number count as a change even when the
    // value is the same; it is used once and then released.
    api.holdTemplateSelect();
    EXPECT_TRUE(api.isTemplateSelectHeld());
    EXPECT_TRUE(api.setParam(current, 0L)) << "same value, processed as a change";
    EXPECT_EQ(watcher.calls, 1);
    EXPECT_EQ(log->take(), (Calls{"enqueue (0, 52, -1, -1)=0", "sendMessage"}));
    EXPECT_FALSE(api.isTemplateSelectHeld());
    EXPECT_FALSE(api.setParam(current, 0L)) << "the hold is one-shot";

    api.holdTemplateSelect();
    // 50 is refused even while held, the hold is dropped and nothing is sent; the pending list
    // still holds only the earlier 0.
    EXPECT_FALSE(api.setParam(current, 50L)) << "an invalid number stays refused";
    EXPECT_FALSE(api.isTemplateSelectHeld());
    EXPECT_EQ(watcher.calls, 1);
    EXPECT_TRUE(log->take().empty());
    EXPECT_EQ(api.pendingTemplateSelects(), (QList<int>{0})) << "only the repeated select awaits its echo";
}

TEST_F(MemoryApi, PendingTemplateSelectSwallowsOnlyItsEcho)
{
    goOnline();
    const ParamAddress current(0, 52, -1, -1);
    // An on-line write of 7 is sent and recorded as pending until the device echoes it.
    EXPECT_TRUE(api.setParam(current, 7L));
    EXPECT_EQ(api.pendingTemplateSelects(), (QList<int>{7}));
    // Echo 9 matches nothing and leaves 7 pending; the matching echo removes 7, releases the hold,
    // and cannot be taken twice.
    EXPECT_FALSE(api.takeEchoOfTemplateSelect(9));
    EXPECT_EQ(api.pendingTemplateSelects(), (QList<int>{7}));
    api.holdTemplateSelect();
    EXPECT_TRUE(api.takeEchoOfTemplateSelect(7));
    EXPECT_TRUE(api.pendingTemplateSelects().isEmpty());
    EXPECT_FALSE(api.isTemplateSelectHeld()) << "the echo releases a held select";
    EXPECT_FALSE(api.takeEchoOfTemplateSelect(7));

    // Off-line selections are not sent and so expect no echo.
    api.setONLINEstate(0);
    EXPECT_TRUE(api.setParam(current, 8L));
    EXPECT_TRUE(api.pendingTemplateSelects().isEmpty());
}

TEST_F(MemoryApi, StoreBankComparesAgainstTheAllInitialBank)
{
    openRoute();
    while (api.getQuantityOfBank() < 9)
        api.createBank();
    // Value 74 is written into bank 8 template 49 before initializeInitialTemplate and the
    // initialization of all 50 templates of bank 0; (1,20,0,1) reading 74 below traces that value.
    api.setParam(ParamAddress(8, 49, 0, 1), 74L);
    api.initializeInitialTemplate();
    for (int t = 0; t < 50; ++t)
        api.initializeTemplate(0, t);
    api.setParam(kFileEdit, 0L);

    // Storing an unchanged bank returns true, leaves the file unmarked and, with false, sends no
    // store message.
    EXPECT_TRUE(api.storeBank(false));
    EXPECT_EQ(fileEditFlag(), 0);
    EXPECT_EQ(api.getParam(ParamAddress(1, 20, 0, 1)).getCurrentValue(), 74) << "bank 1 is a copy of bank 0";
    EXPECT_TRUE(log->take().empty());

    api.setParam(ParamAddress(0, 49, 3, 0), QStringLiteral("Drive"));
    api.setParam(kFileEdit, 0L);
    // After a name change, storeBank(true) marks the file, copies the name to bank 1 and logs one
    // store message.
    EXPECT_TRUE(api.storeBank(true));
    EXPECT_EQ(fileEditFlag(), 1);
    EXPECT_EQ(api.getParamQString(ParamAddress(1, 49, 3, 0)), QStringLiteral("Drive"));
    EXPECT_EQ(log->take(), (Calls{"sendStoreMessage"}));

    log->sendStoreMessageResult = false;
    // A failed store message gives false, and so does storeBank(true) without a route;
    // storeBank(false) without a route still returns true.
    EXPECT_FALSE(api.storeBank(true));
    api.deleteMIDIComunicationRoute();
    EXPECT_FALSE(api.storeBank(true));
    EXPECT_TRUE(api.storeBank(false));
}

TEST_F(MemoryApi, SendEditorAllDataKeepsFlagsOfStepsNotReached)
{
    // Without a route, false and no log entries.
    EXPECT_FALSE(api.sendEditorAllData(false)) << "no route";
    openRoute();
    api.setStoreFlag(true);
    api.setStoreToFlashSendingFlag(true);

    log->sendEditorAllDataResult = false;
    // When the first step fails, both flags stay set and only that step is logged.
    EXPECT_FALSE(api.sendEditorAllData(true));
    EXPECT_TRUE(api.getStoreFlag());
    EXPECT_TRUE(api.getStoreToFlashSendingFlag());
    EXPECT_EQ(log->take(), (Calls{"sendEditorAllData 1"}));

    log->sendEditorAllDataResult = true;
    log->sendStoreMessageResult = false;
    // The data step succeeds and the store flag is cleared; the store message fails, so the flash
    // flag is kept.
    EXPECT_FALSE(api.sendEditorAllData(false));
    EXPECT_FALSE(api.getStoreFlag());
    EXPECT_TRUE(api.getStoreToFlashSendingFlag());
    EXPECT_EQ(log->take(), (Calls{"sendEditorAllData 0", "sendStoreMessage"}));

    log->sendStoreMessageResult = true;
    // Full success clears the flash flag, after enqueueStoreToFlash and sendMessage.
    EXPECT_TRUE(api.sendEditorAllData(false));
    EXPECT_FALSE(api.getStoreToFlashSendingFlag());
    EXPECT_EQ(log->take(), (Calls{"sendEditorAllData 0", "enqueueStoreToFlash", "sendMessage"}));
}

TEST_F(MemoryApi, OperationsForwardToTheOpenRoute)
{
    openRoute();
    api.revokeReceivedBulk();
    // revokeReceivedBulk clears the bulk-receive flag and sendHardWareDataReq sets it again.
    EXPECT_FALSE(api.getBulkRecieveEnableFlag());
    EXPECT_TRUE(api.sendHardWareDataReq(true));
    EXPECT_TRUE(api.getBulkRecieveEnableFlag());
    EXPECT_TRUE(api.send1TemplateDataParamChange(0, 12));
    bool finished = false;
    EXPECT_TRUE(api.sendMessage(&finished));
    EXPECT_TRUE(finished);
    api.clearTransmitQueue();
    // A successful sendStoreToFlash logs enqueueStoreToFlash and sendMessage; a failed enqueue
    // logs only enqueueStoreToFlash, as the expected list shows.
    EXPECT_TRUE(api.sendStoreToFlash());
    log->enqueueStoreToFlashResult = false;
    EXPECT_FALSE(api.sendStoreToFlash());
    api.incrementTransmitedBulkCounter();
    api.incrementTransmitedBulkReqCounter();
    api.clearTransmitedBulkCounter();
    api.clearTransmitedBulkReqCounter();
    EXPECT_EQ(log->take(),
        (Calls{"sendHardWareDataReq 1", "send1TemplateDataParamChange 0,12", "sendMessage", "clearTransmitQueue 1",
            "enqueueStoreToFlash", "sendMessage", "enqueueStoreToFlash", "incrementTransmitedBulkCounter",
            "incrementTransmitedBulkReqCounter", "clearTransmitedBulkCounter", "clearTransmitedBulkReqCounter"}));
}

TEST_F(MemoryApi, WithoutRouteEveryLinkOperationDoesNothing)
{
    EXPECT_FALSE(api.sendHardWareDataReq(false));
    EXPECT_FALSE(api.sendStoreToFlash());
    EXPECT_FALSE(api.send1TemplateDataParamChange(0, 0));
    EXPECT_FALSE(api.sendMessage(nullptr));
    api.clearTransmitQueue();
    api.incrementTransmitedBulkCounter();
    api.setONLINEstate(1);
    // Without a route, link calls return false or do nothing, while writes still change values and
    // log nothing.
    EXPECT_TRUE(api.setParam(ParamAddress(0, 0, 0, 1), 3L));
    EXPECT_TRUE(log->take().empty());
}

TEST_F(MemoryApi, RouteCreationAndFailures)
{
    // The port lists come from the fake provider.
    EXPECT_EQ(api.getInputPortList().size(), 2);
    EXPECT_EQ(api.getOutputPortList(), QStringList{QStringLiteral("ZenoA Port5")});

    log->openInputResult = false;
    EXPECT_FALSE(api.createMIDIComunicationRoute(0, 4, 4));
    // Every creation starts with closeRoute; a failed input open stops before the output is tried.
    EXPECT_EQ(log->take(), (Calls{"closeRoute", "openInput 0,4"})) << "the output is not tried";
    EXPECT_FALSE(api.hasInputPair());
    EXPECT_FALSE(api.hasEncoder());

    log->openInputResult = true;
    log->openOutputResult = false;
    EXPECT_FALSE(api.createMIDIComunicationRoute(0, 4, 4));
    // A failed output open closes again, so no input is left behind.
    EXPECT_EQ(log->take(), (Calls{"closeRoute", "openInput 0,4", "openOutput 4", "closeRoute"}));
    EXPECT_FALSE(api.hasInputPair()) << "no half route is left";

    log->openOutputResult = true;
    EXPECT_TRUE(api.createMIDIComunicationRoute(1, 5, 6));
    EXPECT_EQ(log->take(), (Calls{"closeRoute", "openInput 1,5", "openOutput 6"}));
    // Separate creation is refused while its part exists and logs nothing; after
    // deleteMIDIComunicationRoute both parts can be created one by one.
    EXPECT_FALSE(api.createMIDIInput(1, 5)) << "an input pair exists";
    EXPECT_FALSE(api.createMIDIOutput(6)) << "an encoder exists";
    EXPECT_TRUE(log->take().empty());

    api.deleteMIDIComunicationRoute();
    EXPECT_FALSE(api.hasEncoder());
    EXPECT_TRUE(api.createMIDIOutput(2));
    EXPECT_TRUE(api.createMIDIInput(0, 1));
}

// Without setRouteProvider every route call fails or is empty, and delete does no harm; the model
// ID bytes are still set.
TEST(MemoryApiLifetime, NoProviderMeansNoRoute)
{
    RemoteMemAPI api;
    EXPECT_FALSE(api.createMIDIComunicationRoute(0, 4, 4));
    EXPECT_FALSE(api.createMIDIInput(0, 4));
    EXPECT_FALSE(api.createMIDIOutput(4));
    EXPECT_TRUE(api.getInputPortList().isEmpty());
    api.deleteMIDIComunicationRoute();
    EXPECT_EQ(api.txModelId()[0], 0x7F);
    EXPECT_EQ(api.txModelId()[1], 0x17);
    EXPECT_EQ(api.rxModelId()[0], 0x7F);
    EXPECT_EQ(api.rxModelId()[1], 0x19);
}

TEST(MemoryApiLifetime, DestructorClosesTheRouteAndReleasesObservers)
{
    auto log = std::make_shared<RouteLog>();
    CountingObserver outliving;
    ParamAddress a(0, 0, 0, 1);
    {
        RemoteMemAPI api;
        api.setRouteProvider(std::make_unique<FakeRouteProvider>(log));
        ASSERT_TRUE(api.createMIDIComunicationRoute(0, 4, 4));
        api.registObserver(&a, &outliving);
        log->take();
    }
    // The destructor closes the route before the provider is destroyed.
    EXPECT_EQ(log->take(), (Calls{"closeRoute", "~provider"}));
    // outliving lives longer than api, so the API must clear its back pointer on destruction.
    EXPECT_EQ(outliving.getMemAPI(), nullptr) << "its destructor must not reach the dead API";
}

TEST_F(MemoryApi, SignalsReachReceivers)
{
    // Each emit helper fires its signal once: four signals in total, and portActivated exactly
    // once.
    QSignalSpy receive(&api, &RemoteMemAPI::completeBulkReceive);
    QSignalSpy transmit(&api, &RemoteMemAPI::completeBulkTransmit);
    QSignalSpy number(&api, &RemoteMemAPI::notifiedCurrentTemplateNumber);
    QSignalSpy port(&api, &RemoteMemAPI::portActivated);
    api.emitCompleteBulkReceiveSignal();
    api.emitCompleteBulkTransmitSignal();
    api.emitNotifiedCurrentTemplateNumberSignal();
    api.emitPortActivatedSignal();
    EXPECT_EQ(receive.count() + transmit.count() + number.count() + port.count(), 4);
    EXPECT_EQ(port.count(), 1);
    // Checks initial state; the pending flags keep whatever is set.
    EXPECT_TRUE(api.isWatchPortActivate());
    EXPECT_FALSE(api.needToWaitAutoSyncDone());
    EXPECT_FALSE(api.isFileOpenRequestExist());
    EXPECT_FALSE(api.isBulkReceivePending());
    api.setBulkReceivePending(true);
    api.setBulkTransmitPending(true);
    EXPECT_TRUE(api.isBulkReceivePending());
    EXPECT_TRUE(api.isBulkTransmitPending());
}

TEST_F(MemoryApi, ConcurrentWritersKeepEveryValueAndFlag)
{
    goOnline();
    CountingObserver watcher;
    ParamAddress watched(0, 0, 0, 1);
    api.registObserver(&watched, &watcher);
    // The MIDI side writes bank 2 with sending suppressed while the user
    // interface writes bank 0.
    std::thread midi([this] {
        for (int i = 0; i < 2000; ++i) {
            std::lock_guard group(api.memoryLock());
            api.setAllowToSendSysExFlag(false);
            api.setParam(ParamAddress(2, i % 50, i % 12, 1), long(i % 128));
            api.setAllowToSendSysExFlag(true);
        }
    });
    // Values alternate 1,2,1,… so every write changes the value: 2000 notifications and two logged
    // calls each, 4000 in all.
    for (int i = 1; i <= 2000; ++i)
        api.setParam(ParamAddress(0, 0, 0, 1), long(i % 2 ? 1 : 2));
    midi.join();
    EXPECT_EQ(watcher.calls, 2000);
    const Calls calls = log->take();
    EXPECT_EQ(calls.size(), 4000u) << "only bank 0 writes were sent";
    // Last MIDI write, i = 1999: address (2,49,7,1) with value 79; earlier writes to that address
    // repeat every 300 steps, so 79 must be the final value.
    EXPECT_EQ(api.getParam(ParamAddress(2, 1999 % 50, 1999 % 12, 1)).getCurrentValue(), 1999 % 128);
}

} // namespace
