/*
 * Simulates MIDI devices inside the process. Devices are plugged with named source and destination
 * endpoints, bytes injected at a source are cut into packets by a worker thread and handed to
 * every receiver connected to that source, and bytes sent to a destination are recorded for
 * inspection. All state lives in Impl under one mutex. The worker takes injections from a queue
 * and shapes them under that mutex, then calls receivers with the mutex released but the recursive
 * delivery lock held. Disconnecting and unplugging take the delivery lock before the mutex, the
 * same order the worker uses, so once they return no receiver call for what they removed is in
 * progress. Endpoints are addressed by a per-device index, by a global index across devices in
 * plug order, or by a handle that stays with its endpoint.
 */
#include "editor/midi/virtual/Service.h"

#include "editor/midi/MIDIPortAccessor.h"


#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Monotonic timestamp in nanoseconds, given to receivers as the arrival time of each packet.
uint64_t steadyNowNs()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

// Total length in bytes, status included, of the message a status byte starts: 2 for program
// change and channel pressure, 3 for other channel messages, 3 for 0xF2 and 2 for 0xF3; any other
// byte at or above 0xF0 counts as 1 here.
int shortMessageLength(unsigned char status)
{
    if (status < 0xF0)
        return ((status >> 4) == 0xC || (status >> 4) == 0xD) ? 2 : 3;
    if (status == 0xF2)
        return 3;
    if (status == 0xF3)
        return 2;
    return 1;
}

} // namespace

// Shared state of the service; the containers, flags and counters below are read and written only
// under mutex.
struct VirtualMIDIService::Impl {
    struct Endpoint {
        // Unique across both directions and all devices, taken from nextHandle, which is never
        // reset, so an unplugged endpoint's handle is not given out again; 0 is never a handle.
        uint64_t handle = 0;
        QString name;
        // destination side
        QByteArray written;
        // One entry per accepted send, while written holds the same bytes joined; takeWritten
        // clears both.
        QList<QByteArray> pieces;
        // Called by send with each accepted piece, outside the mutex.
        WriteHandler handler;
        // When set, send refuses the piece and records nothing.
        bool fails = false;
        // source side: data bytes still owed to a short message when the
        // previous batch ended, so cuts stay outside short messages
        int owed = 0;
    };
    struct Device {
        int id = 0;
        QString name;
        std::vector<Endpoint> endpoints[2]; // 0 sources, 1 destinations
    };
    struct Connection {
        uint64_t id = 0;
        uint64_t source = 0;
        // Not owned by the service; it is called until disconnect or unplugging removes the
        // connection.
        Receiver* receiver = nullptr;
    };
    struct Injection {
        uint64_t source = 0;
        QByteArray bytes;
    };

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    // Recursive so that a receiver may call disconnect from inside receive on the worker thread
    // without deadlocking.
    std::recursive_mutex delivery; // held while receivers are called
    std::vector<Device> devices;
    std::vector<Connection> connections;
    std::deque<Injection> queue;
    // True from the moment the worker pops an injection until its packets are counted, so
    // waitUntilDelivered cannot return while a popped job is still going out.
    bool delivering = false;
    bool quit = false;
    int nextDevice = 1;
    uint64_t nextHandle = 1;
    uint64_t nextConnection = 1;
    Packetizing shaping;
    // Position in packetSizes, shared by all sources and batches and reset only by setPacketizing.
    size_t sizeCursor = 0;
    // Packets handed out so far, counted once per packet whatever the number of receivers.
    uint64_t delivered = 0;
    std::thread thread;

    // Returned pointers point into the device vectors, so they are valid only while the mutex is
    // held and no device is plugged or unplugged.
    Endpoint* find(int device, int io, int index)
    {
        for (Device& d : devices) {
            if (d.id == device) {
                if (index < 0 || size_t(index) >= d.endpoints[io].size())
                    return nullptr;
                return &d.endpoints[io][size_t(index)];
            }
        }
        return nullptr;
    }
    const Endpoint* find(int device, int io, int index) const
    {
        return const_cast<Impl*>(this)->find(device, io, index);
    }
    Endpoint* byHandle(int io, uint64_t handle)
    {
        for (Device& d : devices)
            for (Endpoint& e : d.endpoints[io])
                if (e.handle == handle)
                    return &e;
        return nullptr;
    }
    // Global 0-based index of the io endpoint at position index of device.
    int globalIndex(int device, int io, int index) const
    {
        // Example: with device A (2 sources) plugged before device B (3 sources), source 1 of B
        // has global index 3; -1 when the device or index is unknown.
        int base = 0;
        for (const Device& d : devices) {
            if (d.id == device)
                return (index >= 0 && size_t(index) < d.endpoints[io].size()) ? base + index : -1;
            base += int(d.endpoints[io].size());
        }
        return -1;
    }
    // Inverse of globalIndex: walks the devices in plug order, subtracting each one's count until
    // the index falls inside one. Unplugging a device shifts the indices of every later device
    // down.
    const Endpoint* at(int io, int index, const Device** owner) const
    {
        if (index < 0)
            return nullptr;
        for (const Device& d : devices) {
            if (size_t(index) < d.endpoints[io].size()) {
                if (owner)
                    *owner = &d;
                return &d.endpoints[io][size_t(index)];
            }
            index -= int(d.endpoints[io].size());
        }
        return nullptr;
    }

    // Packet lengths for one batch of a source's stream.
    std::vector<int> cut(const QByteArray& stream, int& owed)
    {
        // allowed[i] says whether a packet may start at byte i, which holds only where no data
        // bytes of a short message are still owed. Real-time bytes leave owed untouched, and SysEx
        // start and end clear it, so cuts may fall inside SysEx data. allowed[n] stays true, and
        // owed is written back so the next batch of the same source continues the count.
        const int n = int(stream.size());
        std::vector<bool> allowed(size_t(n) + 1, true);
        for (int i = 0; i < n; ++i) {
            allowed[size_t(i)] = owed == 0;
            const auto b = static_cast<unsigned char>(stream[i]);
            if (b >= 0xF8)
                continue;
            if (b >= 0x80)
                owed = (b == 0xF0 || b == 0xF7) ? 0 : shortMessageLength(b) - 1;
            else if (owed > 0)
                --owed;
        }
        // Without packet sizes the whole batch is one packet. Otherwise sizes are taken in turn
        // (at least 1), and each end is pushed forward to the next allowed position. Example: 90
        // 3C 40 80 3C 00 with sizes {2} gives ends 2 and 5 inside messages, so the packets are 3
        // and 3 bytes.
        std::vector<int> packets;
        int pos = 0;
        while (pos < n) {
            int size = n - pos;
            if (!shaping.packetSizes.empty())
                size = std::max(1, shaping.packetSizes[sizeCursor++ % shaping.packetSizes.size()]);
            int end = std::min(pos + size, n);
            while (end < n && !allowed[size_t(end)])
                ++end;
            packets.push_back(end - pos);
            pos = end;
        }
        return packets;
    }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            // Quit is tested before the queue, so injections still queued at shutdown are dropped.
            changed.wait(lock, [&] { return quit || !queue.empty(); });
            if (quit)
                return;
            Injection job = std::move(queue.front());
            queue.pop_front();
            // Consecutive injections from the same source are joined into one batch before
            // cutting.
            if (shaping.mergeInjections) {
                while (!queue.empty() && queue.front().source == job.source) {
                    job.bytes.append(queue.front().bytes);
                    queue.pop_front();
                }
            }
            delivering = true;
            std::vector<int> packets;
            // Cut under the mutex, since it advances sizeCursor and the source's owed; a source
            // unplugged meanwhile yields no packets, so the job is dropped.
            if (Endpoint* source = byHandle(0, job.source))
                packets = cut(job.bytes, source->owed);
            // Released so that receivers and other threads can call the service during delivery;
            // the receiver list is read under the delivery lock, so a disconnect either lands
            // before it is taken or waits until every packet is out.
            lock.unlock();

            {
                std::lock_guard deliveryLock(delivery);
                std::vector<Receiver*> receivers;
                {
                    std::lock_guard l(mutex);
                    for (const Connection& c : connections)
                        if (c.source == job.source)
                            receivers.push_back(c.receiver);
                }
                const auto* bytes = reinterpret_cast<const unsigned char*>(job.bytes.constData());
                int pos = 0;
                for (int length : packets) {
                    // Each packet gets its own time, the same for every receiver.
                    const uint64_t now = steadyNowNs();
                    for (Receiver* r : receivers)
                        r->receive(bytes + pos, length, now);
                    pos += length;
                }
            }

            lock.lock();
            // Counting and clearing delivering under the mutex, then notifying, wakes
            // waitUntilDelivered.
            delivered += packets.size();
            delivering = false;
            changed.notify_all();
        }
    }
};

// Created on first use; its constructor starts the worker thread.
VirtualMIDIService& VirtualMIDIService::instance()
{
    static VirtualMIDIService service;
    return service;
}

VirtualMIDIService::VirtualMIDIService()
    : d(std::make_unique<Impl>())
{
    d->thread = std::thread([this] { d->run(); });
}

// Quit is set under the mutex so the worker cannot miss the wake-up; it is then joined.
VirtualMIDIService::~VirtualMIDIService()
{
    {
        std::lock_guard lock(d->mutex);
        d->quit = true;
    }
    d->changed.notify_all();
    if (d->thread.joinable())
        d->thread.join();
}

// Names the endpoints Port1 to PortN in each direction; a count of zero or less gives none.
int VirtualMIDIService::plugDevice(const QString& name, int sources, int destinations)
{
    QStringList in;
    QStringList out;
    for (int i = 1; i <= sources; ++i)
        in.append(QStringLiteral("Port%1").arg(i));
    for (int i = 1; i <= destinations; ++i)
        out.append(QStringLiteral("Port%1").arg(i));
    return plugDevice(name, in, out);
}

int VirtualMIDIService::plugDevice(const QString& name, const QStringList& sourceNames,
                                   const QStringList& destinationNames)
{
    std::lock_guard lock(d->mutex);
    Impl::Device device;
    // nextDevice only grows, so ids are not reused after unplugging.
    device.id = d->nextDevice++;
    device.name = name;
    const QStringList* names[2] = {&sourceNames, &destinationNames};
    for (int io = 0; io < 2; ++io) {
        for (const QString& endpointName : *names[io]) {
            Impl::Endpoint e;
            e.handle = d->nextHandle++;
            e.name = endpointName;
            device.endpoints[io].push_back(std::move(e));
        }
    }
    d->devices.push_back(std::move(device));
    ZenoMIDI::notePortChange();
    return d->devices.back().id;
}

bool VirtualMIDIService::unplugDevice(int device)
{
    // Taking the delivery lock first, as run does, waits out any receiver call in flight.
    // Connections and queued injections of the device's sources are then dropped, and its
    // destinations go with it, so sends to their handles fail from now on.
    std::lock_guard deliveryLock(d->delivery);
    std::lock_guard lock(d->mutex);
    auto it = std::find_if(d->devices.begin(), d->devices.end(), [&](const Impl::Device& x) { return x.id == device; });
    if (it == d->devices.end())
        return false;
    for (const Impl::Endpoint& e : it->endpoints[0]) {
        std::erase_if(d->connections, [&](const Impl::Connection& c) { return c.source == e.handle; });
        std::erase_if(d->queue, [&](const Impl::Injection& j) { return j.source == e.handle; });
    }
    d->devices.erase(it);
    d->changed.notify_all();
    ZenoMIDI::notePortChange();
    return true;
}

// Like unplugging every device; the id and handle counters keep counting.
void VirtualMIDIService::unplugAll()
{
    std::lock_guard deliveryLock(d->delivery);
    std::lock_guard lock(d->mutex);
    d->devices.clear();
    d->connections.clear();
    d->queue.clear();
    d->changed.notify_all();
    ZenoMIDI::notePortChange();
}

int VirtualMIDIService::sourceCount() const
{
    std::lock_guard lock(d->mutex);
    int n = 0;
    for (const auto& dev : d->devices)
        n += int(dev.endpoints[0].size());
    return n;
}

int VirtualMIDIService::destinationCount() const
{
    std::lock_guard lock(d->mutex);
    int n = 0;
    for (const auto& dev : d->devices)
        n += int(dev.endpoints[1].size());
    return n;
}

// One-based number of the global index; 0 when the device or index is unknown.
int VirtualMIDIService::sourcePortNumber(int device, int source) const
{
    std::lock_guard lock(d->mutex);
    return d->globalIndex(device, 0, source) + 1;
}

int VirtualMIDIService::destinationPortNumber(int device, int destination) const
{
    std::lock_guard lock(d->mutex);
    return d->globalIndex(device, 1, destination) + 1;
}

// False only for an unknown source; empty bytes are accepted but queue nothing.
bool VirtualMIDIService::inject(int device, int source, const QByteArray& bytes)
{
    std::lock_guard lock(d->mutex);
    const Impl::Endpoint* e = d->find(device, 0, source);
    if (!e)
        return false;
    if (!bytes.isEmpty())
        d->queue.push_back({e->handle, bytes});
    d->changed.notify_all();
    return true;
}

// True once nothing is queued and no batch is being delivered; false on timeout.
bool VirtualMIDIService::waitUntilDelivered(int timeoutMs)
{
    std::unique_lock lock(d->mutex);
    return d->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [&] { return d->queue.empty() && !d->delivering; });
}

// Resetting the cursor restarts the size sequence from its first entry.
void VirtualMIDIService::setPacketizing(const Packetizing& shaping)
{
    std::lock_guard lock(d->mutex);
    d->shaping = shaping;
    d->sizeCursor = 0;
}

VirtualMIDIService::Packetizing VirtualMIDIService::packetizing() const
{
    std::lock_guard lock(d->mutex);
    return d->shaping;
}

uint64_t VirtualMIDIService::deliveredPackets() const
{
    std::lock_guard lock(d->mutex);
    return d->delivered;
}

QByteArray VirtualMIDIService::written(int device, int destination) const
{
    std::lock_guard lock(d->mutex);
    const Impl::Endpoint* e = d->find(device, 1, destination);
    return e ? e->written : QByteArray();
}

QList<QByteArray> VirtualMIDIService::writtenPieces(int device, int destination) const
{
    std::lock_guard lock(d->mutex);
    const Impl::Endpoint* e = d->find(device, 1, destination);
    return e ? e->pieces : QList<QByteArray>();
}

// This also resets the byte count that waitForWritten compares against.
QByteArray VirtualMIDIService::takeWritten(int device, int destination)
{
    std::lock_guard lock(d->mutex);
    Impl::Endpoint* e = d->find(device, 1, destination);
    if (!e)
        return {};
    QByteArray bytes = std::move(e->written);
    e->written.clear();
    e->pieces.clear();
    return bytes;
}

// Counts bytes written since the last takeWritten; send wakes it, and an unknown destination keeps
// it waiting until the timeout.
bool VirtualMIDIService::waitForWritten(int device, int destination, int bytes, int timeoutMs) const
{
    std::unique_lock lock(d->mutex);
    return d->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        const Impl::Endpoint* e = d->find(device, 1, destination);
        return e && e->written.size() >= bytes;
    });
}

void VirtualMIDIService::setWriteHandler(int device, int destination, WriteHandler handler)
{
    std::lock_guard lock(d->mutex);
    if (Impl::Endpoint* e = d->find(device, 1, destination))
        e->handler = std::move(handler);
}

void VirtualMIDIService::setDestinationFails(int device, int destination, bool fail)
{
    std::lock_guard lock(d->mutex);
    if (Impl::Endpoint* e = d->find(device, 1, destination))
        e->fails = fail;
}

bool VirtualMIDIService::endpointAt(int io, int index, QString* deviceName, QString* endpointName) const
{
    if (io < 0 || io > 1)
        return false;
    std::lock_guard lock(d->mutex);
    const Impl::Device* owner = nullptr;
    const Impl::Endpoint* e = d->at(io, index, &owner);
    if (!e)
        return false;
    if (deviceName)
        *deviceName = owner->name;
    if (endpointName)
        *endpointName = e->name;
    return true;
}

// The handle keeps naming this endpoint even if earlier devices are unplugged and the global
// indices shift; 0 means no endpoint at that index.
uint64_t VirtualMIDIService::endpointHandle(int io, int index) const
{
    if (io < 0 || io > 1)
        return 0;
    std::lock_guard lock(d->mutex);
    const Impl::Endpoint* e = d->at(io, index, nullptr);
    return e ? e->handle : 0;
}

// Connection ids start at 1, so 0 means refused: no receiver or no such source. A receiver
// connected twice gets each packet once per connection.
uint64_t VirtualMIDIService::connect(uint64_t sourceHandle, Receiver* receiver)
{
    if (!receiver)
        return 0;
    std::lock_guard lock(d->mutex);
    if (!d->byHandle(0, sourceHandle))
        return 0;
    const uint64_t id = d->nextConnection++;
    d->connections.push_back({id, sourceHandle, receiver});
    return id;
}

// Taking the delivery lock first makes it wait for a delivery in progress, so after it returns the
// receiver is no longer called for this connection; an unknown id changes nothing.
void VirtualMIDIService::disconnect(uint64_t connection)
{
    std::lock_guard deliveryLock(d->delivery);
    std::lock_guard lock(d->mutex);
    std::erase_if(d->connections, [&](const Impl::Connection& c) { return c.id == connection; });
}

// The handler is copied under the mutex and called after release, with the piece already recorded,
// so it may call back into the service.
bool VirtualMIDIService::send(uint64_t destinationHandle, const unsigned char* bytes, int length)
{
    if (!bytes || length <= 0)
        return false;
    WriteHandler handler;
    const QByteArray piece(reinterpret_cast<const char*>(bytes), length);
    {
        std::lock_guard lock(d->mutex);
        Impl::Endpoint* e = d->byHandle(1, destinationHandle);
        if (!e || e->fails)
            return false;
        e->written.append(piece);
        e->pieces.append(piece);
        handler = e->handler;
    }
    d->changed.notify_all();
    if (handler)
        handler(piece);
    return true;
}
