/*
 * Builds the synthesizer's editor: every section panel, the modulation tabs, the preset bar and
 * the control strip sit at fixed editor coordinates, and the standalone program adds an on-screen
 * keyboard below them. The constructor fills a non-owning pointer table for each group of panels,
 * and sectionPanels() gathers those tables in one fixed order so that panelShowing() and
 * followParameterValues() can walk them. The destructor first detaches the editor from the MIDI
 * processor and the preset bar's callback, then nulls the tables, so lookups made during teardown
 * find no panels. A file-wide list of live editors decides whose look-and-feel is the default.
 */
#include "editor/PluginEditor.h"

#include "core/PresetManager.h"
#include "link/MidiProcessor.h"

namespace
{
    // The editor's places, in editor coordinates, independent of its size.
    const juce::Rectangle<int> controlPanelBounds  { 0, 20, 650, 20 };
    const juce::Rectangle<int> presetPanelBounds   { 660, 20, 400, 20 };    // reaches past the right edge; its controls end 320 in
    const juce::Rectangle<int> modTabsBounds       { 10, 60, 130, 600 };
    const juce::Rectangle<int> oscPanelBounds[] =
    {
        { 159, 60, 400, 105 },
        { 159, 187, 400, 105 },
        { 159, 313, 400, 105 },
        { 159, 435, 400, 105 },
    };
    const juce::Rectangle<int> oscsPanelBounds     { 159, 560, 400, 100 };
    const juce::Rectangle<int> vcfPanelBounds      { 580, 60, 190, 100 };
    const juce::Rectangle<int> vcaPanelBounds      { 790, 60, 190, 100 };
    const juce::Rectangle<int> egPanelBounds[] =
    {
        { 580, 180, 400, 170 },
        { 580, 370, 400, 170 },
    };
    const juce::Rectangle<int> lfoPanelBounds      { 580, 560, 400, 100 };
    const juce::Rectangle<int> keyboardBounds      { 230, 670, 513, 100 };

    // The standalone height adds the keyboard's 100-pixel strip: the keyboard starts at y 670 and
    // ends at 670 + 100 = 770.
    constexpr int pluginWidth = 1000, pluginHeight = 670, standaloneHeight = 770;
    // Passed to setAvailableRange, giving 98 - 45 + 1 = 54 keys.
    constexpr int lowestKey = 45, highestKey = 98;
    constexpr int tabBarDepth = 30;

    // Every editor alive in this process, oldest first (message thread only). The default
    // look-and-feel is always the newest one's, so closing one editor leaves the others drawn
    // in the system's look; only the last one to go resets it.
    std::vector<MyPluginAudioProcessorEditor*> liveEditors;

    // Each helper expands its index pack into one panel per index, each built with its index and
    // the processor, so the array is filled in its initializer.
    template <size_t... slots>
    std::array<TMod, sizeof... (slots)> makeModPanels (MyPluginAudioProcessor& p, std::index_sequence<slots...>)
    {
        return { TMod { (int) slots, p }... };
    }

    template <size_t... oscillators>
    std::array<TOsc, sizeof... (oscillators)> makeOscPanels (MyPluginAudioProcessor& p, std::index_sequence<oscillators...>)
    {
        return { TOsc { (int) oscillators, p }... };
    }

    template <size_t... envelopes>
    std::array<TEg, sizeof... (envelopes)> makeEgPanels (MyPluginAudioProcessor& p, std::index_sequence<envelopes...>)
    {
        return { TEg { (int) envelopes, p }... };
    }
} // namespace

//==============================================================================
MyPluginAudioProcessorEditor::MyPluginAudioProcessorEditor (MyPluginAudioProcessor& processorToUse)
    : AudioProcessorEditor (processorToUse)
    , modPanels (makeModPanels (processorToUse, std::make_index_sequence<numModSlots>()))
    , oscPanels (makeOscPanels (processorToUse, std::make_index_sequence<numOscillators>()))
    , oscsPanel (processorToUse)
    , vcfPanel (processorToUse)
    , vcaPanel (processorToUse)
    , egPanels (makeEgPanels (processorToUse, std::make_index_sequence<numEnvelopes>()))
    , lfoPanel (processorToUse)
    , presetPanel (*processorToUse.presetManager)
    , controlPanel (processorToUse)
    , processorRef (processorToUse)
{
    // The newest editor's look-and-feel becomes the default; the destructor hands it back to the
    // previous editor.
    liveEditors.push_back (this);
    CustomLNF::setDefault (&lnf);

    for (size_t i = 0; i < modPanels.size(); ++i)
        modPanelPtr[i] = &modPanels[i];

    // The names must exist before the tabs are added, which read them.
    buildModTabNames();

    // Tab i shows modulation panel i, titled with name i in the look-and-feel's colour i.
    for (int i = 0; i < numModSlots; ++i)
        modTabs.addTab (modTabNames[(size_t) i], lnf.tabColours[(size_t) i], &modPanels[(size_t) i], false, i);

    modTabs.setOutline (0);
    modTabs.setIndent (0);
    modTabs.setTabBarDepth (tabBarDepth);
    addAndMakeVisible (modTabs);

    for (size_t i = 0; i < oscPanels.size(); ++i)
        oscPanelPtr[i] = &oscPanels[i];

    oscsPanelPtr = &oscsPanel;
    vcfPanelPtr = &vcfPanel;
    vcaPanelPtr = &vcaPanel;

    for (size_t i = 0; i < egPanels.size(); ++i)
        egPanelPtr[i] = &egPanels[i];

    lfoPanelPtr = &lfoPanel;

    for (auto& panel : oscPanels)
        addAndMakeVisible (panel);

    addAndMakeVisible (oscsPanel);
    addAndMakeVisible (vcfPanel);
    addAndMakeVisible (vcaPanel);

    for (auto& panel : egPanels)
        addAndMakeVisible (panel);

    addAndMakeVisible (lfoPanel);
    addAndMakeVisible (presetPanel);
    addAndMakeVisible (controlPanel);

    // Posted, so that it runs after any update queued before the editor went off screen, which
    // carries an older value.
    presetPanel.showingState.onShown = [safeThis = juce::Component::SafePointer<MyPluginAudioProcessorEditor> (this)]
    {
        juce::MessageManager::callAsync ([safeThis]
        {
            // The editor may be gone by the time the posted call runs.
            if (safeThis != nullptr)
                safeThis->followParameterValues();
        });
    };

    if (MyPluginAudioProcessor::isStandalone())
    {
        keyboardComponent.setAvailableRange (lowestKey, highestKey);
        keyboardState.addListener (this);
        addAndMakeVisible (keyboardComponent);
        // Made only after the keyboard is a visible child, so the keeper can find the keyboard's
        // window.
        keyboardFocus = std::make_unique<KeyboardFocusKeeper> (keyboardComponent);
        setSize (pluginWidth, standaloneHeight);
    }
    else
    {
        setSize (pluginWidth, pluginHeight);
    }
}

// The MIDI processor's pointer is cleared first, so it stops reaching the editor while the members
// are still alive.
MyPluginAudioProcessorEditor::~MyPluginAudioProcessorEditor()
{
    // Withdrawn first: no other thread and no closure that runs later reaches this editor.
    processorRef.midiProcessor->setEditor (nullptr);
    presetPanel.showingState.onShown = nullptr;

    liveEditors.erase (std::remove (liveEditors.begin(), liveEditors.end(), this), liveEditors.end());
    // With editors A then B alive, closing B makes A's look-and-feel the default again; closing
    // the last editor sets none.
    CustomLNF::setDefault (liveEditors.empty() ? nullptr : &liveEditors.back()->lnf);

    keyboardState.removeListener (this);

    // Nulled pointers make sectionPanels() return empty entries, which panelShowing() and
    // followParameterValues() skip.
    vcfPanelPtr = nullptr;
    vcaPanelPtr = nullptr;
    lfoPanelPtr = nullptr;
    oscsPanelPtr = nullptr;
    oscPanelPtr.fill (nullptr);
    egPanelPtr.fill (nullptr);
    modPanelPtr.fill (nullptr);
}

void MyPluginAudioProcessorEditor::buildModTabNames()
{
    for (int i = 0; i < numModSlots; ++i)
    {
        // Each slot's caption comes from the MIDI processor, which also moves the processor's
        // working row.
        modTabNames[(size_t) i] = processorRef.midiProcessor->renewModCaptions (i);

        // The working row ends on the last row read: the slot's destination.
        processorRef.currentController = Controllers.find ("MOD" + juce::String (i + 1) + "_DEST");
    }
}

//==============================================================================
void MyPluginAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto centre = getLocalBounds().getCentre().toFloat();
    // A radial gradient: grey at the centre, darkening towards the top-left corner, whose distance
    // sets the radius.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff505050), centre, juce::Colour (0xff160b0b), {}, true));
    g.fillRect (getLocalBounds());
}

// The bounds never depend on the editor's size, so resizing only moves the edge, not the panels.
void MyPluginAudioProcessorEditor::resized()
{
    controlPanel.setBounds (controlPanelBounds);
    presetPanel.setBounds (presetPanelBounds);
    modTabs.setBounds (modTabsBounds);

    for (size_t i = 0; i < oscPanels.size(); ++i)
        oscPanels[i].setBounds (oscPanelBounds[i]);

    oscsPanel.setBounds (oscsPanelBounds);
    vcfPanel.setBounds (vcfPanelBounds);
    vcaPanel.setBounds (vcaPanelBounds);

    for (size_t i = 0; i < egPanels.size(); ++i)
        egPanels[i].setBounds (egPanelBounds[i]);

    lfoPanel.setBounds (lfoPanelBounds);

    // Outside the standalone program the keyboard is never added, so it gets no bounds.
    if (MyPluginAudioProcessor::isStandalone())
        keyboardComponent.setBounds (keyboardBounds);
}

juce::String MyPluginAudioProcessorEditor::getTooltip()
{
    return "New";
}

// The order matches the link's; a panel's position here is its place in that order.
std::array<TSectionPanel*, MyPluginAudioProcessorEditor::numSectionPanels> MyPluginAudioProcessorEditor::sectionPanels() const
{
    return { vcfPanelPtr,
             oscPanelPtr[0], oscPanelPtr[1], oscPanelPtr[2], oscPanelPtr[3],
             egPanelPtr[0], egPanelPtr[1],
             vcaPanelPtr, lfoPanelPtr, oscsPanelPtr,
             modPanelPtr[0], modPanelPtr[1], modPanelPtr[2], modPanelPtr[3] };
}

// Returns the first panel in sectionPanels() order that reports showing the parameter, so an id
// shown by two panels resolves to the earlier one.
TSectionPanel* MyPluginAudioProcessorEditor::panelShowing (const juce::String& paramId) const
{
    for (auto* panel : sectionPanels())
        if (panel != nullptr && panel->showsParameter (paramId))
            return panel;

    return nullptr;
}

// Empty entries are skipped, so a call during teardown does nothing.
void MyPluginAudioProcessorEditor::followParameterValues()
{
    for (auto* panel : sectionPanels())
        if (panel != nullptr)
            panel->followCurrentValues();
}

// modTabs has a parent only after the constructor's addAndMakeVisible, so a rename that arrives
// earlier is dropped.
void MyPluginAudioProcessorEditor::updateTabName (int tabIndex, const juce::String& title)
{
    if (modTabs.getParentComponent() != nullptr)
        modTabs.setTabName (tabIndex, title);
}

//==============================================================================
void MyPluginAudioProcessorEditor::handleNoteOn (juce::MidiKeyboardState*, int, int midiNoteNumber, float velocity)
{
    // The keyboard's own channel plays no part: notes go out on the channel chosen in the editor.
    const auto channel = juce::jlimit (1, 16, processorRef.midiChannel);
    // The channel is clamped to 1..16, so a stored 0 plays on 1 and 17 on 16; the mask keeps the
    // note number within 0..127.
    processorRef.midiProcessor->sendMidiMessage (juce::MidiMessage::noteOn (channel, midiNoteNumber & 0x7F, velocity));
}

void MyPluginAudioProcessorEditor::handleNoteOff (juce::MidiKeyboardState*, int, int midiNoteNumber, float)
{
    const auto channel = juce::jlimit (1, 16, processorRef.midiChannel);
    processorRef.midiProcessor->sendMidiMessage (juce::MidiMessage::noteOff (channel, midiNoteNumber & 0x7F));
}
