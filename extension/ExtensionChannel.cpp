/*
 * Implements the message channels, their pumping threads and the list of per-device sending
 * channels. A poster appends under the channel's mutex and then notifies. The pump waits on the
 * predicate, swaps out the whole queue and hands each message on outside the lock. Stopping sets
 * the sticky quit flag, which also makes waitForBatch return false, and then joins. The list
 * guards its vector with its own mutex, so lookup, posting and deletion never overlap.
 */
#include "extension/ExtensionChannel.h"

#include <cstdio>

namespace zeno::ext {

CNfunction gSysExReceiving(kReceivingChannelName);
SendingChannelList gSysExSending;

CNfunction::CNfunction(std::string name) : m_name(std::move(name)) {}

CNfunction::~CNfunction() = default;

void CNfunction::post(ExtMessagePtr message)
{
    if (!message)
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_messages.push_back(std::move(message));
    }
    // Notified after the lock is released, so the woken thread does not block on it at once.
    m_wake.notify_all();
}

void CNfunction::setQuit(bool quit)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_quit = quit;
    }
    m_wake.notify_all();
}

bool CNfunction::quitRequested() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_quit;
}

std::size_t CNfunction::pendingCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_messages.size();
}

void CNfunction::clear()
{
    // The guard is declared after `dropped`, so it is destroyed first, and the messages are freed
    // outside the lock.
    std::deque<ExtMessagePtr> dropped;
    std::lock_guard<std::mutex> guard(m_lock);
    dropped.swap(m_messages);
}

std::deque<ExtMessagePtr> CNfunction::takeAll()
{
    std::deque<ExtMessagePtr> taken;
    std::lock_guard<std::mutex> guard(m_lock);
    taken.swap(m_messages);
    return taken;
}

bool CNfunction::waitForBatch(std::deque<ExtMessagePtr>& batch)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The predicate is rechecked after every wakeup, so spurious wakeups are ignored and a post or
    // quit made before the wait is still seen.
    m_wake.wait(lock, [this] { return m_quit || !m_messages.empty(); });
    // Quit wins over waiting messages, which stay queued until a later thread takes them or clear
    // drops them.
    if (m_quit)
        return false;
    // The swap hands over every message in posting order. The caller's batch must be empty, or its
    // old contents move into the channel, so run clears it after each pass.
    batch.swap(m_messages);
    return true;
}

ExtensionThread::ExtensionThread(IReceiver* receiver, ISender* sender, CNfunction& channel)
    : m_receiver(receiver), m_sender(sender), m_channel(channel)
{
}

ExtensionThread::~ExtensionThread()
{
    stop();
}

void ExtensionThread::start()
{
    if (m_thread.joinable())
        return;
    // The thread captures this, so stop and the destructor join it before the object ends.
    m_thread = std::thread([this] { run(); });
}

void ExtensionThread::stop()
{
    if (!m_thread.joinable())
        return;
    m_channel.setQuit(true);
    // No time limit: the hand-on only takes short locks, and giving up would
    // leave a running thread on a channel that is about to be deleted.
    m_thread.join();
}

void ExtensionThread::run()
{
    std::deque<ExtMessagePtr> batch;
    while (m_channel.waitForBatch(batch)) {
        // Handed on outside the channel lock: the receiver or sender takes
        // its own lock, and posters must not wait behind it.
        for (auto& message : batch) {
            if (m_receiver != nullptr)
                m_receiver->storeExtensionMessage(std::move(message));
            else if (m_sender != nullptr)
                m_sender->SendExtensionMessage(std::move(message));
        }
        // Frees the moved-from slots, and also any message that had neither a receiver nor a
        // sender to go to.
        batch.clear();
    }
}

int SendingChannelList::add()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The index is the current size, so the first channel is 0 and is named SysExSending_Zeno_1.
    const int index = static_cast<int>(m_channels.size());
    m_channels.push_back(std::make_unique<CNfunction>(channelName(index)));
    return index;
}

void SendingChannelList::remove(int index)
{
    // As in clear, the channel moves into `gone` and is deleted after the guard is released. An
    // out-of-range index does nothing.
    std::unique_ptr<CNfunction> gone;
    std::lock_guard<std::mutex> guard(m_lock);
    if (index >= 0 && index < static_cast<int>(m_channels.size()))
        gone = std::move(m_channels[static_cast<std::size_t>(index)]);
}

bool SendingChannelList::post(int index, ExtMessagePtr message)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (index < 0 || index >= static_cast<int>(m_channels.size()))
        return false;
    auto& channel = m_channels[static_cast<std::size_t>(index)];
    if (!channel)
        return false;
    channel->post(std::move(message));
    return true;
}

void SendingChannelList::forEach(const std::function<void(int, CNfunction&)>& fn)
{
    std::lock_guard<std::mutex> guard(m_lock);
    for (std::size_t i = 0; i < m_channels.size(); ++i)
        if (m_channels[i])
            fn(static_cast<int>(i), *m_channels[i]);
}

CNfunction* SendingChannelList::at(int index)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (index < 0 || index >= static_cast<int>(m_channels.size()))
        return nullptr;
    return m_channels[static_cast<std::size_t>(index)].get();
}

int SendingChannelList::size() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_channels.size());
}

void SendingChannelList::reset()
{
    std::vector<std::unique_ptr<CNfunction>> gone;
    std::lock_guard<std::mutex> guard(m_lock);
    gone.swap(m_channels);
}

std::string SendingChannelList::channelName(int index)
{
    char name[48];
    // index + 1 turns index 0 into suffix 1. snprintf truncates rather than overflowing the
    // 48-byte buffer.
    std::snprintf(name, sizeof name, "SysExSending_Zeno_%d", index + 1);
    return name;
}

} // namespace zeno::ext
