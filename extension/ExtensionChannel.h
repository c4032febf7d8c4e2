#pragma once
// Named message channels between the extension core and the remote devices.
// Neither side holds a pointer to the other: a device posts to the receiving
// channel, the core posts to each device's sending channel, and one
// ExtensionThread per channel hands the messages on.
//
// A channel wakes its thread through a condition variable with a predicate
// (messages waiting, or quit), so a quit or a message posted while the thread
// is busy is never lost, and a thread is always joined, never abandoned.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zeno::ext {

// One System Exclusive message, F0 … F7.
using ExtMessage = std::vector<std::uint8_t>;
using ExtMessagePtr = std::unique_ptr<ExtMessage>;

// The core's side: takes over every message from the keyboard.
class IReceiver {
public:
    virtual void storeExtensionMessage(ExtMessagePtr message) = 0;

protected:
    ~IReceiver() = default;
};

// A remote device's side: takes over every message for the keyboard.
class ISender {
public:
    virtual void SendExtensionMessage(ExtMessagePtr message) = 0;
    virtual void SendCantorReady() = 0;

protected:
    ~ISender() = default;
};

class CNfunction {
public:
    explicit CNfunction(std::string name);
    ~CNfunction();
    CNfunction(const CNfunction&) = delete;
    CNfunction& operator=(const CNfunction&) = delete;

    const std::string& name() const { return m_name; }
    // "<name>-Flag" and "<name>-Lock": how the condition and lock are known.
    std::string conditionName() const { return m_name + "-Flag"; }
    std::string lockName() const { return m_name + "-Lock"; }

    // Appends the message and wakes the thread. Null messages are ignored.
    void post(ExtMessagePtr message);
    // Quit is sticky until cleared: a thread started afterwards stops at once
    // unless the starter clears it first.
    void setQuit(bool quit);
    bool quitRequested() const;
    std::size_t pendingCount() const;
    // Drops every waiting message (a device going away frees what it never sent).
    void clear();
    // Takes every waiting message at once without waiting (for a reader that
    // polls instead of running a thread).
    std::deque<ExtMessagePtr> takeAll();

    // For the pumping thread: waits until messages wait or quit is set. Gives
    // back the waiting messages in posting order, or false when quit is set.
    bool waitForBatch(std::deque<ExtMessagePtr>& batch);

private:
    const std::string m_name;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<ExtMessagePtr> m_messages;
    bool m_quit = false;
};

// Pumps one channel: every message goes to the receiver when there is one,
// else to the sender; with neither it is freed. Ownership goes with it.
class ExtensionThread {
public:
    ExtensionThread(IReceiver* receiver, ISender* sender, CNfunction& channel);
    ~ExtensionThread(); // stops and joins
    ExtensionThread(const ExtensionThread&) = delete;
    ExtensionThread& operator=(const ExtensionThread&) = delete;

    void start();
    // Sets the channel's quit flag and waits for the thread to end. Messages
    // posted but not yet taken stay in the channel.
    void stop();
    bool isRunning() const { return m_thread.joinable(); }

private:
    void run();

    IReceiver* const m_receiver;
    ISender* const m_sender;
    CNfunction& m_channel;
    std::thread m_thread;
};

// The sending channels, one per remote device ("SysExSending_Zeno_<n>", n =
// position + 1). The list never shrinks: a removed device leaves an empty
// entry, so later devices get new numbers. Posting holds the list's lock, so a
// channel is never deleted under a poster.
class SendingChannelList {
public:
    // Appends a new channel (quit cleared) and returns its index.
    int add();
    // Deletes the channel at `index` and leaves the entry empty. Its thread
    // must have been stopped.
    void remove(int index);
    // Posts to the channel at `index`; false (message freed) when it is empty.
    bool post(int index, ExtMessagePtr message);
    // Calls `fn(index, channel)` for every live channel, in index order, under
    // the list's lock; fn must not add or remove channels.
    void forEach(const std::function<void(int, CNfunction&)>& fn);
    CNfunction* at(int index);
    int size() const;
    // Test support: forgets every entry (all threads must have been stopped).
    void reset();

    static std::string channelName(int index);

private:
    mutable std::mutex m_lock;
    std::vector<std::unique_ptr<CNfunction>> m_channels;
};

inline constexpr const char* kReceivingChannelName = "SysExReceiving_Zeno";

// Module-wide channels: all devices post here for the core.
extern CNfunction gSysExReceiving;
extern SendingChannelList gSysExSending;

} // namespace zeno::ext
