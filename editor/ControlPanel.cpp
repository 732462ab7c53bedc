#include "editor/ControlPanel.h"

#include "BinaryData.h"
#include "link/MidiPorts.h"
#include "link/MidiProcessor.h"
#include "link/SysexProtocol.h"

namespace
{
    const juce::String unlinkedText ("Unlinked");

    std::unique_ptr<juce::Drawable> makeIcon (const char* data, int size)
    {
        return juce::Drawable::createFromImageData (data, (size_t) size);
    }

    void addDevices (juce::ComboBox& box, const juce::Array<juce::MidiDeviceInfo>& devices)
    {
        for (int i = 0; i < devices.size(); ++i)
            box.addItem (devices.getReference (i).name, i + 1);
    }

    /** The id of the last device with the remembered name, or 0 when none has it. */
    int rememberedDeviceId (const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& name)
    {
        for (int i = devices.size(); --i >= 0;)
            if (devices.getReference (i).name == name)
                return i + 1;

        return 0;
    }

    /** Rebuilds a device box when its list has changed size, selecting the remembered device or
        else the first one. The clear and the new selection are both notified asynchronously, so
        the listener hears of them once, with the new selection. fallbackId receives the id selected
        in place of a remembered device that is missing, 0 otherwise.
        Returns false when there are no devices at all.
    */
    bool refreshDeviceBox (juce::ComboBox& box, const juce::Array<juce::MidiDeviceInfo>& devices,
                           int& knownCount, const juce::String& rememberedName, int& fallbackId)
    {
        const auto n = devices.size();

        if (n == 0)
        {
            knownCount = 0;
            box.clear (juce::sendNotificationAsync);
            return false;
        }

        if (n != knownCount)
        {
            knownCount = n;
            box.clear (juce::sendNotificationAsync);
            addDevices (box, devices);

            const auto remembered = rememberedDeviceId (devices, rememberedName);
            fallbackId = remembered == 0 && rememberedName.isNotEmpty() ? 1 : 0;
            box.setSelectedId (remembered == 0 ? 1 : remembered, juce::sendNotificationAsync);
        }

        return true;
    }

    /** The name of the device that a box's selected id stands for; unchanged when there is none,
        or when the id is the one the panel selected itself in place of a missing remembered device
        (which is consumed here), so that the remembered device is taken again when it returns.
    */
    void rememberSelectedName (const juce::ComboBox& box, const juce::Array<juce::MidiDeviceInfo>& devices,
                               juce::String& name, int& fallbackId)
    {
        const auto id = box.getSelectedId();
        const auto chosenByPanel = id == fallbackId;
        fallbackId = 0;

        if (! chosenByPanel && id > 0 && id <= devices.size())
            name = devices.getReference (id - 1).name;
    }

    void setUpBox (juce::ComboBox& box, juce::ComboBox::Listener& listener)
    {
        box.setWantsKeyboardFocus (false);
        box.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        box.addListener (&listener);
    }
} // namespace

//==============================================================================
ControlPanel::ControlPanel (MyPluginAudioProcessor& processorToUse)
    : sendIcon (makeIcon (BinaryData::midisend_svg, BinaryData::midisend_svgSize))
    , receiveIcon (makeIcon (BinaryData::midireceive_svg, BinaryData::midireceive_svgSize))
    , processor (processorToUse)
{
    auto& layer = MidiPorts::getLayer();

    midiOutputLabel.setText ("Midi Output:", juce::dontSendNotification);
    addAndMakeVisible (midiOutputLabel);

    addDevices (midiOutputBox, layer.getAvailableOutputs());
    midiOutputBox.setSelectedId (processor.midiOutputIndex, juce::dontSendNotification);
    midiOutputBox.setTextWhenNoChoicesAvailable ("No MIDI Outputs Enabled");
    setUpBox (midiOutputBox, *this);
    addAndMakeVisible (midiOutputBox);

    midiInputLabel.setText ("Midi Input:", juce::dontSendNotification);
    addAndMakeVisible (midiInputLabel);

    addDevices (midiInputBox, layer.getAvailableInputs());
    midiInputBox.setSelectedId (processor.midiInputIndex, juce::dontSendNotification);
    midiInputBox.setTextWhenNoChoicesAvailable ("No MIDI Inputs Enabled");
    setUpBox (midiInputBox, *this);
    addAndMakeVisible (midiInputBox);

    updateMidiDevices();

    midiChannelLabel.setText ("Channel:", juce::dontSendNotification);
    addAndMakeVisible (midiChannelLabel);

    for (int channel = 1; channel <= 16; ++channel)
        midiChannelBox.addItem (juce::String (channel), channel);

    midiChannelBox.setSelectedId (processor.midiChannel, juce::dontSendNotification);
    setUpBox (midiChannelBox, *this);
    addAndMakeVisible (midiChannelBox);

    addAndMakeVisible (linkStatusLabel);

    receiveButtonStyle.svg = receiveIcon.get();
    receiveButton.setLookAndFeel (&receiveButtonStyle);
    receiveButton.onClick = [this]
    {
        processor.midiProcessor->sendParam (Sysex::systemSection, Sysex::receiveRequestAddress, 0, 0);
    };
    addAndMakeVisible (receiveButton);

    sendButtonStyle.svg = sendIcon.get();
    sendButton.setLookAndFeel (&sendButtonStyle);
    sendButton.onClick = [this] { sendAllParameters(); };
    addAndMakeVisible (sendButton);

    // Return or space would send again, long after the click.
    for (auto* button : { &receiveButton, &sendButton })
    {
        button->setWantsKeyboardFocus (false);
        button->setMouseClickGrabsKeyboardFocus (false);
    }

    // A panel opened while the link stands shows it fully, buttons included.
    if (processor.isLinked)
        setLinkedDisplay (true, linkedText (processor.hardwareVersion));
    else
        setLinkedDisplay (false, unlinkedText);
}

ControlPanel::~ControlPanel()
{
    stopTimer();

    sendButton.onClick = nullptr;
    receiveButton.onClick = nullptr;

    midiChannelBox.removeListener (this);
    midiInputBox.removeListener (this);
    midiOutputBox.removeListener (this);

    sendButton.setLookAndFeel (nullptr);
    receiveButton.setLookAndFeel (nullptr);
}

//==============================================================================
void ControlPanel::paint (juce::Graphics&) {}

void ControlPanel::resized()
{
    // One row, left to right.
    const std::pair<juce::Component*, juce::Rectangle<int>> placements[] =
    {
        { &midiInputLabel,   {  20, 0,  55, 20 } },
        { &midiInputBox,     {  75, 0, 100, 20 } },
        { &midiOutputLabel,  { 190, 0,  60, 20 } },
        { &midiOutputBox,    { 250, 0, 100, 20 } },
        { &midiChannelLabel, { 370, 0,  50, 20 } },
        { &midiChannelBox,   { 420, 0,  50, 20 } },
        { &linkStatusLabel,  { 480, 0, 100, 20 } },
        { &sendButton,       { 590, 0,  25, 20 } },
        { &receiveButton,    { 615, 0,  40, 20 } },
    };

    for (const auto& [component, bounds] : placements)
        component->setBounds (bounds);
}

void ControlPanel::comboBoxChanged (juce::ComboBox* box)
{
    auto& link = *processor.midiProcessor;
    auto& layer = MidiPorts::getLayer();

    if (box == &midiChannelBox)
    {
        processor.midiChannel = midiChannelBox.getSelectedId();
    }
    else if (box == &midiOutputBox)
    {
        const auto index = midiOutputBox.getSelectedItemIndex();
        processor.midiOutputIndex = index + 1;
        link.openMidiOutput (index);
        rememberSelectedName (midiOutputBox, layer.getAvailableOutputs(), processor.midiOutputName, outputFallbackId);
    }
    else if (box == &midiInputBox)
    {
        const auto index = midiInputBox.getSelectedItemIndex();
        processor.midiInputIndex = index + 1;
        link.openMidiInput (index);
        rememberSelectedName (midiInputBox, layer.getAvailableInputs(), processor.midiInputName, inputFallbackId);
    }
}

void ControlPanel::timerCallback()
{
    updateMidiDevices();
    checkLinkStatus();
}

//==============================================================================
void ControlPanel::updateMidiDevices()
{
    startTimer (firstTickMs);

    auto& link = *processor.midiProcessor;
    auto& layer = MidiPorts::getLayer();

    // A direction whose last device has gone is closed, so that nothing dangles on a vanished port.
    if (! refreshDeviceBox (midiInputBox, layer.getAvailableInputs(), link.numInputDevices, processor.midiInputName, inputFallbackId))
        link.resetMidiInput();

    if (! refreshDeviceBox (midiOutputBox, layer.getAvailableOutputs(), link.numOutputDevices, processor.midiOutputName, outputFallbackId))
        link.resetMidiOutput();
}

void ControlPanel::checkLinkStatus()
{
    startTimer (pingPeriodMs);

    // Taken in one step before this tick's ping goes out: an answer is never cleared unseen, and the
    // one seen here is always the answer to an earlier ping. One silent period means the link is gone.
    const auto answered = processor.linkReplyReceived.exchange (false);

    processor.midiProcessor->sendMidiMessage (Sysex::linkPing());

    if (answered)
    {
        const auto text = linkedText (processor.hardwareVersion);

        if (linkStatusLabel.getText() != text)
            setLinkedDisplay (true, text);
    }
    else if (linkStatusLabel.getText() != unlinkedText)
    {
        setLinkedDisplay (false, unlinkedText);
    }
}

juce::String ControlPanel::linkedText (juce::uint16 version)
{
    const auto field = [version] (int shift, int mask) { return juce::String ((version >> shift) & mask); };

    return "Linked (HW:" + field (11, 7) + "." + field (7, 15) + " SW:" + field (4, 7) + "." + field (0, 15) + ")";
}

//==============================================================================
void ControlPanel::setLinkedDisplay (bool linked, const juce::String& text)
{
    processor.isLinked = linked;
    linkStatusLabel.setColour (juce::Label::textColourId, linked ? lnf.linkedColour : lnf.unlinkedColour);
    linkStatusLabel.setText (text, juce::dontSendNotification);

    for (auto* button : { &sendButton, &receiveButton })
    {
        button->setEnabled (linked);
        button->setToggleState (linked, juce::dontSendNotification);
        button->setMouseCursor (linked ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    }
}

void ControlPanel::sendAllParameters()
{
    // The IDs are copied under the state lock; the sends happen outside it.
    juce::StringArray ids;
    {
        const juce::ScopedLock sl (processor.stateLock);

        // A restored state may keep children of other types that name a parameter: only its own counts.
        for (const auto& child : processor.apvts.state)
            if (child.hasType ("PARAM"))
                ids.add (child.getProperty ("id").toString());
    }

    for (const auto& id : ids)
        if (auto* value = processor.apvts.getRawParameterValue (id))
            processor.midiProcessor->parameterChanged (id, value->load());
}
