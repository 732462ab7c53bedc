#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The kind of a controller row; it decides the host parameter class made for it. */
enum ControllerKind : int
{
    choiceKind = 0,
    floatKind = 1,
    boolKind = 2
};

/** One synthesizer parameter: host identity, panel caption, range and default. */
struct TController
{
    juce::String paramId;
    juce::String name;
    juce::StringArray choices;
    juce::NormalisableRange<float> range;
    juce::String label;
    float defaultValue = 0.0f;
    ControllerKind kind = choiceKind;
};

/** The 95 controller rows. Other code addresses rows by index, so the order is fixed. */
class TControllers
{
public:
    static constexpr int numRows = 95;

    TController& operator[] (int index) noexcept                { return rows[(size_t) index]; }
    const TController& operator[] (int index) const noexcept    { return rows[(size_t) index]; }

    /** Returns the row index of a parameter ID, or -1. */
    int indexOf (const juce::String& paramId) const noexcept;

    /** Returns the row of a parameter ID, or nullptr. */
    const TController* find (const juce::String& paramId) const noexcept;

    auto begin() const noexcept { return rows.begin(); }
    auto end() const noexcept   { return rows.end(); }

private:
    std::array<TController, numRows> rows;
};

/** The process-wide controller table, shared by every processor instance. */
extern TControllers Controllers;

/** Fills Controllers once per process; later calls find it filled and change nothing. */
void PrepareControllers();

/** Normalises a plain value by the row's kind (plain / 1023, index / (choices - 1), or 0 and 1). */
float normalisedFromPlain (const TController& row, float plainValue) noexcept;

/** A switch as the host sees it: JUCE's bool parameter with the same ID, name, default and kind,
    whose normalised value is always exactly 0 or 1. JUCE's own keeps whatever a host writes, so
    a switch set to 0.76 read 0.76, was saved as on, and a restore that held it on changed nothing
    and left it reading another value in between. Here 0.5 and above is on, and a host that wrote
    anything but 0 or 1 is told, on the message thread, the value the switch took.
*/
class SwitchParameter final : public juce::AudioParameterBool,
                              private juce::AudioProcessorParameter::Listener,
                              private juce::AsyncUpdater
{
public:
    SwitchParameter (const juce::String& paramId, const juce::String& name, bool defaultValue);
    ~SwitchParameter() override;

private:
    float getValue() const override;

    // Any thread: the value as the writer gave it, before it became 0 or 1.
    void parameterValueChanged (int, float writtenValue) override;
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchParameter)
};
