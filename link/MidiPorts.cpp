/*
 * Adapts JUCE's platform MIDI devices to the MidiPorts interfaces and decides which layer serves
 * callers. PlatformInput and PlatformOutput each own one opened juce device and pass start, stop
 * and sends straight to it, while PlatformLayer lists devices and wraps each one it manages to
 * open. getLayer returns an installed layer when one is set, and otherwise a single PlatformLayer
 * made on first use, so installLayer can put virtual ports in place without callers changing.
 */
#include "link/MidiPorts.h"

namespace MidiPorts
{
    namespace
    {
        class PlatformInput final : public InputPort
        {
        public:
            explicit PlatformInput (std::unique_ptr<juce::MidiInput> in) : device (std::move (in)) {}

            void start() override { device->start(); }
            void stop() override  { device->stop(); }

        private:
            std::unique_ptr<juce::MidiInput> device;
        };

        class PlatformOutput final : public OutputPort
        {
        public:
            explicit PlatformOutput (std::unique_ptr<juce::MidiOutput> out) : device (std::move (out)) {}

            void sendMessageNow (const juce::MidiMessage& message) override { device->sendMessageNow (message); }

        private:
            std::unique_ptr<juce::MidiOutput> device;
        };

        class PlatformLayer final : public Layer
        {
        public:
            juce::Array<juce::MidiDeviceInfo> getAvailableInputs() override  { return juce::MidiInput::getAvailableDevices(); }
            juce::Array<juce::MidiDeviceInfo> getAvailableOutputs() override { return juce::MidiOutput::getAvailableDevices(); }

            std::unique_ptr<InputPort> openInput (const juce::String& identifier, juce::MidiInputCallback& callback) override
            {
                // An empty identifier is refused here, before the platform is asked, which keeps
                // the Layer rule that it never opens.
                if (identifier.isEmpty())
                    return {};

                // openDevice gives nullptr when the device cannot be opened, and that falls
                // through to the empty return.
                if (auto device = juce::MidiInput::openDevice (identifier, &callback))
                    return std::make_unique<PlatformInput> (std::move (device));

                return {};
            }

            std::unique_ptr<OutputPort> openOutput (const juce::String& identifier) override
            {
                if (identifier.isEmpty())
                    return {};

                if (auto device = juce::MidiOutput::openDevice (identifier))
                    return std::make_unique<PlatformOutput> (std::move (device));

                return {};
            }
        };

        // Null means no layer is installed; getLayer then falls back to the platform's.
        std::atomic<Layer*> installed { nullptr };
    } // namespace

    Layer& getLayer()
    {
        if (auto* layer = installed.load())
            return *layer;

        // Built on the first call that finds no installed layer and kept for the rest of the
        // program, so the reference stays valid after a later installLayer (nullptr).
        static PlatformLayer platform;
        return platform;
    }

    void installLayer (Layer* layer)
    {
        installed = layer;
    }
} // namespace MidiPorts
