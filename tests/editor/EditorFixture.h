#pragma once

#include "editor/PluginEditor.h"
#include "support/Fixtures.h"
#include "support/IgnoreXErrors.h"
#include "widgets/WidgetTestHelpers.h"    // the message loop and the painting helpers

namespace EditorTesting
{
    using MessageLoop::runPendingMessages;

    using TestDisplay::ignoreXErrorsOnAnyDisplay;

    //==============================================================================
    /** A window peer that shows nothing: the platform's part of a desktop window, so that mouse
        events take JUCE's whole way into the components without a display.
    */
    class OffscreenPeer final : public juce::ComponentPeer
    {
    public:
        OffscreenPeer (juce::Component& window, int flags) : ComponentPeer (window, flags) {}

        using ComponentPeer::localToGlobal;
        using ComponentPeer::globalToLocal;

        // Not a window: what JUCE asks of it there fails harmlessly (see ignoreXErrorsOnAnyDisplay).
        void* getNativeHandle() const override                                  { return reinterpret_cast<void*> (notAWindow); }
        void setVisible (bool) override                                         {}
        void setTitle (const juce::String&) override                            {}
        void setBounds (const juce::Rectangle<int>& newBounds, bool) override   { bounds = newBounds; }
        juce::Rectangle<int> getBounds() const override                         { return bounds; }
        juce::Point<float> localToGlobal (juce::Point<float> p) override        { return p + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> p) override        { return p - bounds.getPosition().toFloat(); }
        void setMinimised (bool shouldBe) override                              { minimised = shouldBe; handleMovedOrResized(); }
        bool isMinimised() const override                                       { return minimised; }
        void setFullScreen (bool) override                                      {}
        bool isFullScreen() const override                                      { return false; }
        void setIcon (const juce::Image&) override                              {}
        bool contains (juce::Point<int> p, bool) const override                 { return bounds.withZeroOrigin().contains (p); }
        OptionalBorderSize getFrameSizeIfPresent() const override               { return {}; }
        juce::BorderSize<int> getFrameSize() const override                     { return {}; }
        bool setAlwaysOnTop (bool) override                                     { return false; }
        void toFront (bool) override                                            {}
        void toBehind (ComponentPeer*) override                                 {}
        bool isFocused() const override                                         { return true; }
        void grabFocus() override                                               {}
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}
        void repaint (const juce::Rectangle<int>&) override                     {}
        void performAnyPendingRepaintsNow() override                            {}
        void setAlpha (float) override                                          {}
        juce::StringArray getAvailableRenderingEngines() override               { return { "Software Renderer" }; }

    private:
        static constexpr juce::pointer_sized_uint notAWindow = 1;
        juce::Rectangle<int> bounds;
        bool minimised = false;
    };

    /** A desktop window on an off-screen peer that shows one component, which it does not own, at its
        top-left corner.
    */
    class TestWindow final : public juce::Component
    {
    public:
        explicit TestWindow (juce::Component& content)
        {
            ignoreXErrorsOnAnyDisplay();
            setBounds (content.getBounds().withPosition (40, 40));
            addAndMakeVisible (content);
            content.setTopLeftPosition (0, 0);
            addToDesktop (0);
            setVisible (true);
        }

        ~TestWindow() override
        {
            removeFromDesktop();
        }

        juce::ComponentPeer* createNewPeer (int styleFlags, void*) override
        {
            return new OffscreenPeer (*this, styleFlags);
        }
    };

    //==============================================================================
    /** Sends mouse events to a window on the desktop through its peer, as the platform does, so
        that they take JUCE's whole way: hit-testing, mouse listeners, drags and click counting.
        Event times are its own, so that nothing depends on the clock; the modifier keys are set
        where the platform layer sets them.
    */
    class Mouse final
    {
    public:
        explicit Mouse (juce::Component& windowToUse)
            : window (windowToUse), time (juce::Time::currentTimeMillis())
        {
        }

        ~Mouse()
        {
            // Leaves the pointer outside every window, without buttons or keys, for the next test.
            send ({ -100.0f, -100.0f }, {});
            juce::ModifierKeys::currentModifiers = {};
        }

        void moveTo (juce::Component& target, juce::Point<float> local)
        {
            send (toPeer (target, local), modifiers);
        }

        void press (juce::Component& target, juce::Point<float> local, juce::ModifierKeys extra = {})
        {
            moveTo (target, local);
            modifiers = extra.withFlags (juce::ModifierKeys::leftButtonModifier);
            send (toPeer (target, local), modifiers);
        }

        void dragTo (juce::Component& target, juce::Point<float> local)
        {
            send (toPeer (target, local), modifiers);
        }

        void release (juce::Component& target, juce::Point<float> local)
        {
            modifiers = modifiers.withoutMouseButtons();
            send (toPeer (target, local), modifiers);
            modifiers = {};
        }

        void click (juce::Component& target, juce::Point<float> local, juce::ModifierKeys extra = {})
        {
            pause();
            press (target, local, extra);
            release (target, local);
            pause();
        }

        void click (juce::Component& target, juce::ModifierKeys extra = {})
        {
            click (target, target.getLocalBounds().getCentre().toFloat(), extra);
        }

        void doubleClick (juce::Component& target)
        {
            const auto centre = target.getLocalBounds().getCentre().toFloat();
            pause();
            press (target, centre);
            release (target, centre);
            press (target, centre);
            release (target, centre);
            pause();
        }

        /** Presses at the centre, moves by the offset in the given number of steps, releases. */
        void drag (juce::Component& target, juce::Point<float> offset, int steps = 10)
        {
            const auto centre = target.getLocalBounds().getCentre().toFloat();
            pause();
            press (target, centre);

            for (int i = 1; i <= steps; ++i)
                dragTo (target, centre + offset * ((float) i / (float) steps));

            release (target, centre + offset);
            pause();
        }

    private:
        juce::Point<float> toPeer (juce::Component& target, juce::Point<float> local) const
        {
            return window.getLocalPoint (&target, local);
        }

        // Far longer than the double-click time apart: separate clicks never count as one.
        void pause() noexcept    { time += 2000; }

        void send (juce::Point<float> positionInPeer, juce::ModifierKeys mods)
        {
            time += 10;
            juce::ModifierKeys::currentModifiers = mods;

            if (auto* peer = window.getPeer())
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, positionInPeer, mods,
                                        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);

            runPendingMessages();
        }

        juce::Component& window;
        juce::int64 time;
        juce::ModifierKeys modifiers;
    };

    //==============================================================================
    /** The editor as createEditor builds it for a processor on virtual ports, with the synthesizer
        emulator at their far end. The control panel's timer is stopped, so that no ping or device
        poll mixes with what a test sends.
    */
    class EditorFixture : public LinkedProcessorTest
    {
    protected:
        void TearDown() override
        {
            mouse.reset();
            window.reset();
            closeEditor();
            processor.reset();
            MyPluginAudioProcessor::overrideStandaloneTest (std::nullopt);
        }

        MyPluginAudioProcessorEditor& openEditor (bool standalone = false)
        {
            MyPluginAudioProcessor::overrideStandaloneTest (standalone);

            if (processor == nullptr)
                processor = std::make_unique<MyPluginAudioProcessor>();

            editor.reset (dynamic_cast<MyPluginAudioProcessorEditor*> (processor->createEditor()));
            runPendingMessages();
            editor->controlPanel.stopTimer();
            return *editor;
        }

        void closeEditor()
        {
            mouse.reset();

            if (window != nullptr)
                window->removeChildComponent (editor.get());

            window.reset();
            editor.reset();
            runPendingMessages();
        }

        /** Puts the editor in a window of its own, so that mouse events reach it through the peer. */
        Mouse& showOnDesktop()
        {
            window = std::make_unique<TestWindow> (*editor);
            runPendingMessages();
            mouse = std::make_unique<Mouse> (*window);
            return *mouse;
        }

        /** Opens the emulator's port as the output and forgets what it has received so far. */
        void connectSynth()
        {
            processor->midiProcessor->openMidiOutput (synth.getOutputIndex());
            synth.clearReceived();
        }

        std::unique_ptr<MyPluginAudioProcessorEditor> editor;
        std::unique_ptr<TestWindow> window;
        std::unique_ptr<Mouse> mouse;
    };
} // namespace EditorTesting
