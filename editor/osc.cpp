/*
 * Builds one oscillator panel by binding its knobs, wave mode list and two switches to Controllers
 * rows offset by the oscillator index, then calling completeSetUp and styling the frame. The FM
 * depth knob is the exception: only oscillators 1 and 3 bind it, each to a fixed row.
 */
#include "editor/osc.h"

namespace
{
    using Format = TSectionPanel::ValueFormat;

    // An oscillator panel's controls: Controllers rows of oscillator 1 (oscillator k uses row + k - 1)
    // and rectangles in panel coordinates.
    const TSectionPanel::KnobLayout knobLayouts[] =
    {
        //  row  label format        knob                 value label
        {   24,  Format::semitones,  { 10, 40, 36, 36 },  { 10, 76, 36, 20 } },     // OSCk_SEMITONES, centre-out
        {   28,  Format::bipolar,    { 56, 40, 36, 36 },  { 56, 76, 36, 20 } },     // OSCk_DETUNE, centre-out
        {   40,  Format::zeroTo99,   { 173, 40, 36, 36 }, { 173, 76, 36, 20 } },    // OSCk_WAVESHAPE
        {   44,  Format::zeroTo99,   { 219, 40, 36, 36 }, { 219, 76, 36, 20 } },    // OSCk_PHASE
        {   48,  Format::zeroTo99,   { 265, 40, 36, 36 }, { 265, 76, 36, 20 } },    // OSC1_FMDEPTH, or OSC3_FMDEPTH (row 49)
        {   62,  Format::zeroTo99,   { 311, 40, 36, 36 }, { 311, 76, 36, 20 } },    // MIX_LEVELk
    };

    // Oscillator 3 uses 49, because row 48 + 2 would be 50, the modulation switch row of
    // oscillator 1.
    constexpr int secondFmDepthRow = 49;

    //                                              row   x    y  width+  rows+  margin
    const TSectionPanel::ListLayout waveModeLayout { 32, 102, 40,   15,     0,     2 };    // OSCk_WAVEMODE

    const TSectionPanel::SwitchLayout retrigLayout { 36, { 357, 30, 36, 20 } };          // OSCk_RETRIG
    const TSectionPanel::SwitchLayout modLayout    { 50, { 357, 72, 36, 20 } };          // OSCk_MODULATION

    // Semitones and detune, the first two knobs, get bipolarLook.
    bool isCentreOut (size_t knob) noexcept    { return knob < 2; }
} // namespace

TOsc::TOsc (int oscillatorIndex, MyPluginAudioProcessor& processorToUse)
    : TSectionPanel (processorToUse)
    , oscIndex (oscillatorIndex)
{
    listRowFont = &lnf.mainFont;

    for (size_t i = 0; i < sliders.size(); ++i)
    {
        const auto& layout = knobLayouts[i];

        if (i == fmDepthKnob)
        {
            // For indices 1 and 3 the knob is skipped and stays unbound.
            if (hasFmDepth (oscIndex))
                bindKnob (sliders[i], valueLabels[i], sliderNames[i], layout, oscIndex == 0 ? layout.row : secondFmDepthRow);

            continue;
        }

        // Oscillator 3's level, for instance, is row 62 + 2 = 64.
        bindKnob (sliders[i], valueLabels[i], sliderNames[i], layout, layout.row + oscIndex,
                  isCentreOut (i) ? &bipolarLook : nullptr);
    }

    bindList (waveModeList, listWidth, waveModeLayout, waveModeLayout.row + oscIndex);
    bindSwitch (retrigButton, retrigLayout, retrigLayout.row + oscIndex);
    bindSwitch (modButton, modLayout, modLayout.row + oscIndex);
    // Runs once every knob, list and switch is bound.
    completeSetUp();

    frame.title = "Oscillator " + juce::String (oscIndex + 1);
    frame.outlineColour = lnf.accentColour;
    frame.tabColour = lnf.accentColour;
}

TOsc::~TOsc()
{
    // Runs before the members, bipolarLook among them, are destroyed.
    releaseKnobLooks();
}
