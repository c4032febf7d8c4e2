// Parts of the emulated host on their own: the log's memory bound, the
// update handler's notifications, the services' interface queries.

#include "hostemu/HostServices.h"

#include <gtest/gtest.h>

#include <vector>

using namespace hostemu;

namespace {

TEST(HostLog, KeepsABoundedTailButNumbersEveryLine) {
  HostLog log;
  // With a limit of 3, the log keeps at most six lines in memory in this case, yet size() counts
  // every line ever added.
  log.setMemoryLimit(3);
  for (int i = 0; i < 10; ++i) log.add("line " + std::to_string(i));
  EXPECT_EQ(log.size(), 10);
  const auto kept = log.lines();
  EXPECT_LE(kept.size(), 6u);
  EXPECT_EQ(kept.back(), "line 9");
  EXPECT_EQ(log.waitForLine("line 9", 0, std::chrono::milliseconds(0)), 9);
  EXPECT_EQ(log.waitForLine("line 0", 0, std::chrono::milliseconds(0)), -1);
}

// Records what it hears; may remove another dependent when it hears.
struct Recorder final : RefCounted<IDependent> {
  // Each notification as the changed object and its message.
  std::vector<std::pair<FUnknown*, int32>> heard;
  UpdateHandler* handler = nullptr;
  FUnknown* object = nullptr;
  IDependent* removeOnUpdate = nullptr;
  void update(FUnknown* changed, int32 message) override {
    heard.emplace_back(changed, message);
    // Removing another dependent from inside update() shows whether the handler still calls the
    // removed one during the same pass.
    if (removeOnUpdate) handler->removeDependent(object, removeOnUpdate);
  }
};

TEST(UpdateHandler, ADependentRemovedDuringANotificationHearsNothingMore) {
  Owned<UpdateHandler> handler(new UpdateHandler);
  Owned<EmuDevice> device(new EmuDevice("Mixer", u"Mixer", handler.get()));
  EmuValue* value = device->addValue({"selected", 0, 0, 0, 10, 0, {}});
  Owned<Recorder> first(new Recorder), second(new Recorder);
  FUnknown* object = static_cast<IValue*>(value);
  first->handler = handler.get();
  first->object = object;
  first->removeOnUpdate = second.get();
  EXPECT_EQ(handler->addDependent(object, first.get()), kResultOk);
  EXPECT_EQ(handler->addDependent(object, second.get()), kResultOk);
  // Adding the same dependent a second time succeeds but does not register it twice.
  EXPECT_EQ(handler->addDependent(object, second.get()), kResultOk);  // kept once
  EXPECT_EQ(handler->dependentCount(object), 2);

  // first was added before second, so it hears the change and removes second, which then hears
  // nothing.
  value->set(3);
  ASSERT_EQ(first->heard.size(), 1u);
  EXPECT_EQ(first->heard[0].second, IDependent::kChanged);
  EXPECT_TRUE(second->heard.empty());

  first->removeOnUpdate = nullptr;
  // Destroying the device tells the remaining dependent kDestroyed and leaves no dependents
  // registered.
  device->destroy();
  ASSERT_EQ(first->heard.size(), 2u);
  EXPECT_EQ(first->heard[1].second, IDependent::kDestroyed);
  EXPECT_EQ(handler->totalDependents(), 0);
}

TEST(HostServices, AServiceAnswersTheInterfacesItsFaceDerivesFrom) {
  zeno::ManualClock clock;
  Owned<Platform> platform(new Platform(clock));
  Owned<DeviceList> devices(new DeviceList);
  struct Case {
    FUnknown* object;
    const FUID* iid;
    bool answers;
  } cases[] = {
      {static_cast<IPlatform2*>(platform.get()), &IPlatform2::iid, true},
      {static_cast<IPlatform2*>(platform.get()), &IPlatform::iid, true},
      {static_cast<IPlatform2*>(platform.get()), &FUnknown::iid, true},
      {static_cast<IPlatform2*>(platform.get()), &IDeviceList::iid, false},
      {static_cast<IDeviceList2*>(devices.get()), &IDeviceList::iid, true},
      {static_cast<IDeviceList2*>(devices.get()), &IPlatform::iid, false},
  };
  for (const auto& c : cases) {
    // Starting from a non-null pointer shows that a refused query writes null into out.
    void* out = reinterpret_cast<void*>(1);
    const tresult result = c.object->queryInterface(c.iid->data(), &out);
    EXPECT_EQ(result, c.answers ? kResultOk : kNoInterface);
    if (c.answers) {
      ASSERT_NE(out, nullptr);
      // A successful query hands out a reference, which is released here.
      static_cast<FUnknown*>(out)->release();
    } else {
      EXPECT_EQ(out, nullptr);
    }
  }
}

}  // namespace
