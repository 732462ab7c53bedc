#include "core/PluginProcessor.h"

#include "core/PresetManager.h"
#include "core/UntrustedValue.h"
#include "core/UntrustedXml.h"
#include "editor/PluginEditor.h"
#include "link/MidiProcessor.h"

namespace
{
    constexpr juce::uint32 stateChunkMagic = 0x21324356;  // "VC2!", the magic word of copyXmlToBinary

    std::atomic<int> standaloneOverride { -1 };

    // The processor whose setParameterValue the current thread is inside, if any.
    thread_local const MyPluginAudioProcessor* processorWritingWithoutEcho = nullptr;

    struct ParameterGroupRule
    {
        const char* groupId;
        const char* groupName;
        int instances;                  // blocks repeated for n = 1..instances
        std::vector<int> firstRows;     // row of each parameter of the block for n = 1; + n - 1 for the others
        std::vector<int> trailingRows;  // rows after the last block
    };

    // Host order of the parameters: groups in this order, each block for n before the block for n + 1.
    const ParameterGroupRule parameterGroups[] =
    {
        { "groupMoD",  "MOD GROUP",  4, { 12, 16, 0, 4, 8, 20 },               {} },
        { "groupOSC",  "OSC GROUP",  4, { 32, 28, 24, 40, 44, 62, 36, 50 },    { 48, 49 } },
        { "groupOSCS", "OSCS GROUP", 1, { 61, 55, 57, 58, 54, 59, 56, 60 },    {} },
        { "groupVCF",  "VCF GROUP",  1, { 66, 67, 69, 68 },                    {} },
        { "groupVCA",  "VCA GROUP",  1, { 72, 70, 71, 73 },                    {} },
        { "groupEG",   "EG GROUP",   2, { 74, 76, 78, 80, 82, 84, 86 },        {} },
        { "groupLFO",  "LFO GROUP",  1, { 88, 89, 90, 91, 92, 93 },            {} },
        { "groupFX",   "FX GROUP",   1, { 94 },                                {} },
    };

    std::unique_ptr<juce::RangedAudioParameter> makeParameter (const TController& row)
    {
        switch (row.kind)
        {
            case choiceKind:
                return std::make_unique<juce::AudioParameterChoice> (row.paramId, row.name, row.choices, (int) row.defaultValue);

            case floatKind:
                return std::make_unique<juce::AudioParameterFloat> (row.paramId, row.name, row.range, row.defaultValue);

            case boolKind:
                return std::make_unique<SwitchParameter> (row.paramId, row.name, row.defaultValue != 0.0f);
        }

        jassertfalse;
        return {};
    }
} // namespace

//==============================================================================
MyPluginAudioProcessor::MyPluginAudioProcessor()
    : AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, stateType, createParameterLayout())
{
    midiProcessor = std::make_unique<TMidiProcessor> (this);
    setExtraStateProperties();
    presetManager = std::make_unique<PresetManager> (apvts, this);
}

MyPluginAudioProcessor::~MyPluginAudioProcessor()
{
    midiProcessor.reset();
}

void MyPluginAudioProcessor::setExtraStateProperties()
{
    const juce::ScopedLock sl (stateLock);
    auto state = apvts.state;

    state.setProperty ("presetName", juce::String(), nullptr);
    state.setProperty ("PresetNumber", juce::String(), nullptr);
    state.setProperty ("MOD_SLOT", 3, nullptr);
    state.setProperty ("MOD_PARAM", 0, nullptr);
    state.setProperty ("OSC_SLOT", 0, nullptr);
    state.setProperty ("OSC_PARAM", 0, nullptr);
    state.setProperty ("EG_SLOT", 1, nullptr);
    state.setProperty ("EG_PARAM", 67, nullptr);
    state.setProperty ("LFO_SLOT", 85, nullptr);
    state.setProperty ("LFO_PARAM", 93, nullptr);
    state.setProperty ("FLT_PARAM", 72, nullptr);
    state.setProperty ("version", "1.0.0", nullptr);
}

//==============================================================================
const juce::String MyPluginAudioProcessor::getName() const   { return JucePlugin_Name; }

void MyPluginAudioProcessor::prepareToPlay (double, int) {}
void MyPluginAudioProcessor::releaseResources() {}

void MyPluginAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();

    if (! isStandalone())
    {
        if (auto* head = getPlayHead())
        {
            const auto position = head->getPosition();
            hostIsPlaying = position.hasValue() && position->getIsPlaying();
        }
    }

    // Sent as the block is processed, not at the sample positions; the buffer passes through untouched.
    for (const auto metadata : midiMessages)
        midiProcessor->sendMidiMessage (metadata.getMessage());
}

double MyPluginAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool MyPluginAudioProcessor::acceptsMidi() const             { return true; }
bool MyPluginAudioProcessor::producesMidi() const            { return true; }
bool MyPluginAudioProcessor::isMidiEffect() const            { return false; }
void MyPluginAudioProcessor::reset() {}

juce::AudioProcessorEditor* MyPluginAudioProcessor::createEditor()
{
    // Registered once it is complete; its destructor withdraws the registration first.
    auto* editor = new MyPluginAudioProcessorEditor (*this);
    midiProcessor->setEditor (editor);
    return editor;
}

bool MyPluginAudioProcessor::hasEditor() const { return true; }

int MyPluginAudioProcessor::getNumPrograms()     { return 1; }
int MyPluginAudioProcessor::getCurrentProgram()  { return 0; }
void MyPluginAudioProcessor::setCurrentProgram (int) {}

const juce::String MyPluginAudioProcessor::getProgramName (int index)
{
    // Hosts list the one program, and a program without a name fails host validation.
    return index == 0 ? "Default" : juce::String();
}

void MyPluginAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void MyPluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    std::unique_ptr<juce::XmlElement> xml;

    {
        const juce::ScopedLock sl (stateLock);
        xml = apvts.copyState().createXml();
        presetManager->writeEditMark (*xml);
    }

    copyXmlToBinary (*xml, destData);
}

void MyPluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The chunk of copyXmlToBinary: the magic word, the length (cut to the data present), the text.
    if (sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != stateChunkMagic)
        return;

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return;

    const auto xml = UntrustedXml::parseUtf8 (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, length));

    if (xml == nullptr)
        return;

    auto newState = juce::ValueTree::fromXml (*xml);
    const auto wasEdited = PresetManager::takeEditMark (newState);
    PresetManager::takeNameNoFileCarries (newState);

    // Only a "PARAM" child with the ID of a parameter carries its value. The store would bind a
    // parameter to a child of any type that names it, so such children are kept out of the tree
    // while it binds and are put back after every "PARAM" child, where no reader takes them for the
    // parameter's. A parameter named twice takes its last child; an earlier one would stay behind
    // with a stale value and make the next restore of this state send the parameter twice.
    std::vector<juce::ValueTree> children, putBack;
    std::set<juce::String> named;

    for (int i = newState.getNumChildren(); --i >= 0;)
    {
        auto child = newState.getChild (i);
        const auto paramId = child.getProperty ("id").toString();

        if (Controllers.find (paramId) == nullptr)
        {
            children.push_back (child);
        }
        else if (! child.hasType ("PARAM"))
        {
            putBack.push_back (child);
        }
        else if (named.insert (paramId).second)
        {
            // Before the store binds the child and reads its value.
            UntrustedValue::vetParameterValue (child);
            children.push_back (child);
        }
    }

    newState.removeAllChildren (nullptr);

    for (auto it = children.rbegin(); it != children.rend(); ++it)
        newState.appendChild (*it, nullptr);

    const juce::ScopedLock sl (stateLock);

    // What the restore changes is the restored sound, not an edit of it; an edit that another
    // thread makes meanwhile is.
    PresetManager::ScopedUnmarkedChanges unmarked (*presetManager);

    // The store would give a parameter without a child of its own a fresh child and reset it to its
    // default; the parameter keeps its value instead. Appended in the store's order, by ID.
    juce::StringArray unnamed;

    for (const auto& row : Controllers)
        if (named.count (row.paramId) == 0)
            unnamed.add (row.paramId);

    unnamed.sort (false);

    for (const auto& paramId : unnamed)
        if (auto* value = apvts.getRawParameterValue (paramId))
            newState.appendChild (juce::ValueTree ("PARAM", { { "id", paramId }, { "value", value->load() } }), nullptr);

    apvts.replaceState (newState);

    for (auto it = putBack.rbegin(); it != putBack.rend(); ++it)
        apvts.state.appendChild (*it, nullptr);

    unmarked.settle (wasEdited);
}

bool MyPluginAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout MyPluginAudioProcessor::createParameterLayout()
{
    PrepareControllers();

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& rule : parameterGroups)
    {
        auto group = std::make_unique<juce::AudioProcessorParameterGroup> (rule.groupId, rule.groupName, "New");

        const auto append = [&] (int rowIndex)
        {
            currentController = &Controllers[rowIndex];
            group->addChild (makeParameter (*currentController));
        };

        for (int n = 1; n <= rule.instances; ++n)
            for (const auto firstRow : rule.firstRows)
                append (firstRow + n - 1);

        for (const auto row : rule.trailingRows)
            append (row);

        layout.add (std::move (group));
    }

    return layout;
}

void MyPluginAudioProcessor::beginParameterGesture (const juce::String& paramId)
{
    auto* parameter = apvts.getParameter (paramId);

    if (parameter == nullptr)
        return;

    const juce::ScopedLock sl (gestureLock);

    if (! gestureParameterIds.contains (paramId))
    {
        parameter->beginChangeGesture();
        gestureParameterIds.add (paramId);
    }
}

void MyPluginAudioProcessor::endParameterGesture (const juce::String& paramId)
{
    auto* parameter = apvts.getParameter (paramId);

    if (parameter == nullptr)
        return;

    const juce::ScopedLock sl (gestureLock);

    if (gestureParameterIds.contains (paramId))
    {
        parameter->endChangeGesture();
        gestureParameterIds.removeString (paramId);
    }
}

void MyPluginAudioProcessor::setParameterValue (const juce::String& paramId, float normalisedValue)
{
    // The guard marks this thread's own write only: a change that another thread makes meanwhile
    // (automation, a user edit) still reaches the synthesizer.
    const auto* previousWriter = std::exchange (processorWritingWithoutEcho, this);
    echoGuard.exchange (true);

    // A value that is not a number (or not finite) would pass the limit and reach the parameter.
    if (auto* parameter = apvts.getParameter (paramId); parameter != nullptr && std::isfinite (normalisedValue))
    {
        normalisedValue = juce::jlimit (0.0f, 1.0f, normalisedValue);

        const auto set = [parameter, normalisedValue]
        {
            parameter->setValue (normalisedValue);
            parameter->sendValueChangedMessageToListeners (normalisedValue);
        };

        if (isStandalone())
        {
            set();
        }
        else if (hostIsPlaying)
        {
            // An open gesture of this parameter is used and closed; otherwise one is opened for the write.
            beginParameterGesture (paramId);
            set();
            endParameterGesture (paramId);
        }
        else
        {
            // A gesture in progress is closed first, and the write gets a gesture of its own.
            endParameterGesture (paramId);
            parameter->beginChangeGesture();
            set();
            parameter->endChangeGesture();
        }
    }

    echoGuard.exchange (false);
    processorWritingWithoutEcho = previousWriter;
}

bool MyPluginAudioProcessor::isWritingWithoutEcho() const noexcept
{
    return processorWritingWithoutEcho == this;
}

bool MyPluginAudioProcessor::isStandalone()
{
    if (const auto forced = standaloneOverride.load(); forced >= 0)
        return forced == 1;

    return juce::JUCEApplicationBase::isStandaloneApp();
}

void MyPluginAudioProcessor::overrideStandaloneTest (std::optional<bool> standalone)
{
    standaloneOverride = standalone.has_value() ? (*standalone ? 1 : 0) : -1;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new MyPluginAudioProcessor();
}
