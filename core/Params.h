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
