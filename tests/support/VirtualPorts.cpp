/*
 * Stands in for the system's MIDI layer with devices that exist only in memory, so tests can list,
 * open, fail and unplug devices and pass messages both ways. All state sits in one Hub behind a
 * single mutex; the layer and every open port hold it by shared_ptr, so a port may outlive the
 * layer. Messages the system sends go from VirtualOutputPort straight to the receiver connected to
 * that output, on the sending thread. Messages for the system go through sendToInput into the
 * queue of each started VirtualInputPort, whose own thread calls the callback, and a pending count
 * raised on enqueue and lowered on delivery or drop lets waitUntilDelivered wait for all of them.
 * Each added device gets a new generation, so ports opened on a removed device stay dead even
 * after a device with the same identifier returns.
 */
#include "support/VirtualPorts.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace VirtualPortsDetail
{
    struct Device
    {
        juce::MidiDeviceInfo info;
        juce::uint64 generation = 0;   // tells a device apart from an earlier one under the same identifier
        // Makes openInput or openOutput return nothing while the device is still listed.
        bool failsToOpen = false;
    };

    // The far end of one output. callLock is held for each receiver call and also by
    // disconnectOutput, which thereby waits out a call in progress.
    struct Endpoint
    {
        std::mutex callLock;
        VirtualPorts::Receiver receiver;
    };

    class VirtualInputPort;
} // namespace VirtualPortsDetail

using namespace VirtualPortsDetail;

/** Everything the layer and its open ports share; it lives as long as the last of them. */
struct VirtualPorts::Hub
{
    mutable std::mutex lock;
    mutable std::condition_variable allDelivered;

    std::vector<Device> inputs, outputs;
    // Keyed by output identifier. A shared_ptr lets a send keep the endpoint after dropping the
    // hub's lock.
    std::map<juce::String, std::shared_ptr<Endpoint>> endpoints;
    // inputOpens and outputOpens count successful opens and never go down. openOutputPorts counts
    // output ports still alive and is lowered in their destructor.
    std::map<juce::String, int> inputOpens, outputOpens, openOutputPorts;
    // These raw pointers are added by openInput and removed by each port's destructor under this
    // lock, so sendToInput only reaches live ports.
    std::vector<VirtualInputPort*> inputPorts;
    // Messages queued on input ports that have been neither delivered nor dropped yet.
    int pending = 0;
    juce::uint64 nextGeneration = 1;
    int nextIdentifier = 1;

    static const Device* find (const std::vector<Device>& devices, const juce::String& identifier)
    {
        for (const auto& device : devices)
            if (device.info.identifier == identifier)
                return &device;

        return nullptr;
    }

    static Device* find (std::vector<Device>& devices, const juce::String& identifier)
    {
        // Reuses the const search; the vector itself is not const, so writing through the result
        // is allowed.
        return const_cast<Device*> (find (std::as_const (devices), identifier));
    }

    static bool isListed (const std::vector<Device>& devices, const juce::String& identifier, juce::uint64 generation)
    {
        const auto* device = find (devices, identifier);
        // Returns false both for a removed device and for a newer device under the same
        // identifier.
        return device != nullptr && device->generation == generation;
    }

    juce::String add (std::vector<Device>& devices, const juce::String& name, const juce::String& identifier)
    {
        const std::lock_guard<std::mutex> sl (lock);
        // An empty identifier gets virtual-1, virtual-2 and so on, from one counter shared by
        // inputs and outputs.
        const auto id = identifier.isNotEmpty() ? identifier : "virtual-" + juce::String (nextIdentifier++);

        // The check spans both lists, so an input and an output cannot share an identifier; a
        // clash returns an empty identifier.
        if (find (inputs, id) != nullptr || find (outputs, id) != nullptr)
        {
            jassertfalse;   // identifiers are unique
            return {};
        }

        // Every add, even of an identifier used before, takes a fresh generation.
        devices.push_back ({ juce::MidiDeviceInfo (name, id), nextGeneration++, false });
        return id;
    }

    void remove (std::vector<Device>& devices, const juce::String& identifier)
    {
        const std::lock_guard<std::mutex> sl (lock);
        // Open ports are left alone; they simply stop matching a listed device.
        devices.erase (std::remove_if (devices.begin(), devices.end(),
                                       [&] (const Device& d) { return d.info.identifier == identifier; }),
                       devices.end());
    }

    /** Input port threads report each message they have finished with, delivered or dropped. */
    void finish (int count)
    {
        // Skips the lock when stop() dropped nothing.
        if (count == 0)
            return;

        const std::lock_guard<std::mutex> sl (lock);
        pending -= count;

        // Wakes waitUntilDelivered only when the count reaches zero.
        if (pending == 0)
            allDelivered.notify_all();
    }

    static juce::Array<juce::MidiDeviceInfo> infos (const std::vector<Device>& devices)
    {
        juce::Array<juce::MidiDeviceInfo> result;

        for (const auto& device : devices)
            result.add (device.info);

        return result;
    }

    static int indexOf (const std::vector<Device>& devices, const juce::String& identifier)
    {
        for (size_t i = 0; i < devices.size(); ++i)
            if (devices[i].info.identifier == identifier)
                return (int) i;

        return -1;
    }

    static int count (const std::map<juce::String, int>& counts, const juce::String& identifier)
    {
        const auto it = counts.find (identifier);
        // Returns zero for an identifier never opened.
        return it != counts.end() ? it->second : 0;
    }
};

namespace VirtualPortsDetail
{
    /** An open virtual input; its own thread delivers the queued messages between start() and stop(). */
    class VirtualInputPort final : public MidiPorts::InputPort
    {
    public:
        VirtualInputPort (std::shared_ptr<VirtualPorts::Hub> hubToUse, const juce::String& id,
                          juce::uint64 deviceGeneration, juce::MidiInputCallback& callbackToUse)
            : identifier (id), generation (deviceGeneration), hub (std::move (hubToUse)), callback (callbackToUse)
        {
        }

        ~VirtualInputPort() override
        {
            {
                // The port is unlisted first, so sendToInput cannot reach it once its members
                // start to be destroyed.
                const std::lock_guard<std::mutex> sl (hub->lock);
                auto& ports = hub->inputPorts;
                ports.erase (std::remove (ports.begin(), ports.end(), this), ports.end());
            }

            // Joins the thread and reports whatever was still queued, keeping pending balanced.
            stop();
        }

        void start() override
        {
            const std::lock_guard<std::mutex> sl (queueLock);

            // Does nothing while already running. After stop() a new thread is started, since stop
            // moved the old one out.
            if (running)
                return;

            running = true;
            worker = std::thread ([this] { run(); });
        }

        void stop() override
        {
            // A callback that stopped its own port could never be waited for.
            jassert (std::this_thread::get_id() != worker.get_id());

            std::thread finished;
            int dropped = 0;

            {
                // running, the queue and the thread are taken together under queueLock. run then
                // sees running false, and enqueue refuses further messages.
                const std::lock_guard<std::mutex> sl (queueLock);
                running = false;
                // A message run has already taken is no longer in the queue. run reports it
                // itself, so it is counted once.
                dropped = (int) queue.size();
                queue.clear();
                finished = std::move (worker);
            }

            // Notified after unlocking, so run can take queueLock and return.
            wake.notify_all();

            // Once the thread has ended, no callback of this port runs any more.
            if (finished.joinable())
                finished.join();

            // Called without queueLock, keeping the order hub lock before queueLock that enqueue
            // and isStarted follow.
            hub->finish (dropped);
        }

        /** Called with the hub's lock held. */
        bool enqueue (const juce::MidiMessage& message)
        {
            // Taken inside the hub's lock, the same order as isStarted under
            // getNumStartedInputPorts.
            const std::lock_guard<std::mutex> sl (queueLock);

            // A stopped port refuses the message, so sendToInput does not count it as pending.
            if (! running)
                return false;

            queue.push_back (message);
            wake.notify_one();
            return true;
        }

        bool isStarted() const
        {
            const std::lock_guard<std::mutex> sl (queueLock);
            return running;
        }

        const juce::String identifier;
        const juce::uint64 generation;

    private:
        // The port's MIDI input thread.
        void run()
        {
            for (;;)
            {
                juce::MidiMessage message;

                {
                    std::unique_lock<std::mutex> sl (queueLock);
                    // running is checked before the queue, so stop leaves queued messages
                    // undelivered; stop counts them as dropped.
                    wake.wait (sl, [this] { return ! running || ! queue.empty(); });

                    if (! running)
                        return;

                    message = queue.front();
                    queue.pop_front();
                }

                // Called without queueLock, so the callback may call sendToInput; the source
                // device passed is null.
                callback.handleIncomingMidiMessage (nullptr, message);
                // Reported only after the callback returns, so a successful waitUntilDelivered
                // means every callback for the delivered messages has finished.
                hub->finish (1);
            }
        }

        std::shared_ptr<VirtualPorts::Hub> hub;
        juce::MidiInputCallback& callback;

        mutable std::mutex queueLock;
        std::condition_variable wake;
        std::deque<juce::MidiMessage> queue;
        bool running = false;
        std::thread worker;
    };

    /** An open virtual output; it hands each message to the receiver at the far end, on the sending thread. */
    class VirtualOutputPort final : public MidiPorts::OutputPort
    {
    public:
        VirtualOutputPort (std::shared_ptr<VirtualPorts::Hub> hubToUse, const juce::String& id, juce::uint64 deviceGeneration)
            : hub (std::move (hubToUse)), identifier (id), generation (deviceGeneration)
        {
        }

        ~VirtualOutputPort() override
        {
            const std::lock_guard<std::mutex> sl (hub->lock);
            // Keeps getNumOpenOutputPorts equal to the number of live ports.
            --hub->openOutputPorts[identifier];
        }

        void sendMessageNow (const juce::MidiMessage& message) override
        {
            std::shared_ptr<Endpoint> endpoint;

            {
                const std::lock_guard<std::mutex> sl (hub->lock);

                // A port opened before its device was removed, or before it was re-added, sends
                // nothing.
                if (! VirtualPorts::Hub::isListed (hub->outputs, identifier, generation))
                    return;

                const auto it = hub->endpoints.find (identifier);

                if (it == hub->endpoints.end())
                    return;

                // Copied so that the receiver runs outside the hub's lock. It may itself call
                // sendToInput, as SynthEmulator does to answer a ping.
                endpoint = it->second;
            }

            // Serializes calls to one endpoint and lets disconnectOutput wait for this call to
            // finish.
            const std::lock_guard<std::mutex> sl (endpoint->callLock);

            // Empty once disconnectOutput has run on this endpoint.
            if (endpoint->receiver)
                endpoint->receiver (message);
        }

    private:
        std::shared_ptr<VirtualPorts::Hub> hub;
        const juce::String identifier;
        const juce::uint64 generation;
    };
} // namespace VirtualPortsDetail

//==============================================================================
VirtualPorts::VirtualPorts() : hub (std::make_shared<Hub>()) {}
// Open ports keep the hub alive through their own shared_ptr.
VirtualPorts::~VirtualPorts() = default;

juce::String VirtualPorts::addInput (const juce::String& name, const juce::String& identifier)
{
    return hub->add (hub->inputs, name, identifier);
}

juce::String VirtualPorts::addOutput (const juce::String& name, const juce::String& identifier)
{
    return hub->add (hub->outputs, name, identifier);
}

void VirtualPorts::removeInput (const juce::String& identifier)   { hub->remove (hub->inputs, identifier); }
void VirtualPorts::removeOutput (const juce::String& identifier)  { hub->remove (hub->outputs, identifier); }

// Unknown identifiers are ignored; ports already open are not affected.
void VirtualPorts::setInputFailsToOpen (const juce::String& identifier, bool fails)
{
    const std::lock_guard<std::mutex> sl (hub->lock);

    if (auto* device = Hub::find (hub->inputs, identifier))
        device->failsToOpen = fails;
}

void VirtualPorts::setOutputFailsToOpen (const juce::String& identifier, bool fails)
{
    const std::lock_guard<std::mutex> sl (hub->lock);

    if (auto* device = Hub::find (hub->outputs, identifier))
        device->failsToOpen = fails;
}

int VirtualPorts::indexOfInput (const juce::String& identifier) const
{
    const std::lock_guard<std::mutex> sl (hub->lock);
    return Hub::indexOf (hub->inputs, identifier);
}

int VirtualPorts::indexOfOutput (const juce::String& identifier) const
{
    const std::lock_guard<std::mutex> sl (hub->lock);
    return Hub::indexOf (hub->outputs, identifier);
}

//==============================================================================
void VirtualPorts::connectOutput (const juce::String& identifier, Receiver receiver)
{
    // The new endpoint is built before any lock. The old one is then disconnected, so its running
    // call finishes first.
    auto endpoint = std::make_shared<Endpoint>();
    endpoint->receiver = std::move (receiver);

    disconnectOutput (identifier);

    const std::lock_guard<std::mutex> sl (hub->lock);
    // Sends between the disconnect and this line find no endpoint and are dropped.
    hub->endpoints[identifier] = std::move (endpoint);
}

void VirtualPorts::disconnectOutput (const juce::String& identifier)
{
    std::shared_ptr<Endpoint> endpoint;

    {
        const std::lock_guard<std::mutex> sl (hub->lock);
        const auto it = hub->endpoints.find (identifier);

        if (it == hub->endpoints.end())
            return;

        // Taken out of the map before waiting, so new sends cannot find it.
        endpoint = std::move (it->second);
        hub->endpoints.erase (it);
    }

    // Waits for a call in progress; later sends find no receiver.
    const std::lock_guard<std::mutex> sl (endpoint->callLock);
    endpoint->receiver = nullptr;
}

bool VirtualPorts::sendToInput (const juce::String& identifier, const juce::MidiMessage& message)
{
    auto stamped = message;
    // The timestamp is in seconds, taken from the hi-res millisecond counter.
    stamped.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);

    const std::lock_guard<std::mutex> sl (hub->lock);
    const auto* device = Hub::find (hub->inputs, identifier);

    // Returns false only for an unlisted input. A listed input with no started port returns true,
    // and the message is lost without ever being pending.
    if (device == nullptr)
        return false;

    // One copy goes to each started port of the current generation: two started ports add two to
    // pending.
    for (auto* port : hub->inputPorts)
        if (port->identifier == identifier && port->generation == device->generation && port->enqueue (stamped))
            ++hub->pending;

    return true;
}

bool VirtualPorts::waitUntilDelivered (int timeoutMilliseconds) const
{
    std::unique_lock<std::mutex> sl (hub->lock);
    // Returns true at once when nothing is pending, and false on timeout.
    return hub->allDelivered.wait_for (sl, std::chrono::milliseconds (timeoutMilliseconds),
                                       [this] { return hub->pending == 0; });
}

//==============================================================================
int VirtualPorts::getNumInputOpens (const juce::String& identifier) const
{
    const std::lock_guard<std::mutex> sl (hub->lock);
    return Hub::count (hub->inputOpens, identifier);
}

int VirtualPorts::getNumOutputOpens (const juce::String& identifier) const
{
    const std::lock_guard<std::mutex> sl (hub->lock);
    return Hub::count (hub->outputOpens, identifier);
}

int VirtualPorts::getNumOpenInputPorts (const juce::String& identifier) const
{
    const std::lock_guard<std::mutex> sl (hub->lock);
    // Counts ports from opening until they are destroyed, started or not.
    return (int) std::count_if (hub->inputPorts.begin(), hub->inputPorts.end(),
                                [&] (const VirtualInputPort* port) { return port->identifier == identifier; });
}

int VirtualPorts::getNumOpenOutputPorts (const juce::String& identifier) const
{
    const std::lock_guard<std::mutex> sl (hub->lock);
    return Hub::count (hub->openOutputPorts, identifier);
}

int VirtualPorts::getNumStartedInputPorts (const juce::String& identifier) const
{
    const std::lock_guard<std::mutex> sl (hub->lock);
    return (int) std::count_if (hub->inputPorts.begin(), hub->inputPorts.end(), [&] (const VirtualInputPort* port)
                                {
                                    // Takes queueLock under the hub's lock, the same order enqueue
                                    // uses.
                                    return port->identifier == identifier && port->isStarted();
                                });
}

//==============================================================================
juce::Array<juce::MidiDeviceInfo> VirtualPorts::getAvailableInputs()
{
    const std::lock_guard<std::mutex> sl (hub->lock);
    return Hub::infos (hub->inputs);
}

juce::Array<juce::MidiDeviceInfo> VirtualPorts::getAvailableOutputs()
{
    const std::lock_guard<std::mutex> sl (hub->lock);
    return Hub::infos (hub->outputs);
}

std::unique_ptr<MidiPorts::InputPort> VirtualPorts::openInput (const juce::String& identifier, juce::MidiInputCallback& callback)
{
    const std::lock_guard<std::mutex> sl (hub->lock);
    const auto* device = Hub::find (hub->inputs, identifier);

    // An empty identifier, an unlisted device or a device set to fail yields null and leaves the
    // counters unchanged.
    if (identifier.isEmpty() || device == nullptr || device->failsToOpen)
        return {};

    ++hub->inputOpens[identifier];
    // The port takes the device's current generation and starts stopped; nothing is delivered
    // until start().
    auto port = std::make_unique<VirtualInputPort> (hub, identifier, device->generation, callback);
    hub->inputPorts.push_back (port.get());
    return port;
}

std::unique_ptr<MidiPorts::OutputPort> VirtualPorts::openOutput (const juce::String& identifier)
{
    const std::lock_guard<std::mutex> sl (hub->lock);
    const auto* device = Hub::find (hub->outputs, identifier);

    if (identifier.isEmpty() || device == nullptr || device->failsToOpen)
        return {};

    ++hub->outputOpens[identifier];
    // outputOpens only grows, while openOutputPorts falls again in the port's destructor.
    ++hub->openOutputPorts[identifier];
    return std::make_unique<VirtualOutputPort> (hub, identifier, device->generation);
}

//==============================================================================
ScopedVirtualPorts::ScopedVirtualPorts() : previous (&MidiPorts::getLayer())
{
    // The previous layer is kept and put back in the destructor, so nested scopes unwind in
    // reverse.
    MidiPorts::installLayer (&ports);
}

ScopedVirtualPorts::~ScopedVirtualPorts()
{
    MidiPorts::installLayer (previous);
}
