#include "editor/vcf.h"

namespace
{
    using Format = TSectionPanel::ValueFormat;

    // The filter panel's controls: Controllers rows and rectangles in panel coordinates.
    const TSectionPanel::KnobLayout knobLayouts[] =
    {
        //  row  label format       knob                 value label
        {   66,  Format::zeroTo99,  { 10, 40, 36, 36 },  { 10, 76, 36, 20 } },     // FLT_CUTOFF
        {   67,  Format::zeroTo99,  { 56, 40, 36, 36 },  { 56, 76, 36, 20 } },     // FLT_RESONANCE
        {   69,  Format::bipolar,   { 148, 40, 36, 36 }, { 148, 76, 36, 20 } },    // FLT_AMOUNT, centre-out
    };

    //                                            row   x    y  width+  rows+  margin
    const TSectionPanel::ListLayout sourceLayout { 68, 102, 40,   15,     0,     8 };    // FLT_EGSOURCE

    constexpr int centreOutKnob = 2;
} // namespace

TVcf::TVcf (MyPluginAudioProcessor& processorToUse)
    : TSectionPanel (processorToUse)
{
    for (size_t i = 0; i < sliders.size(); ++i)
        bindKnob (sliders[i], valueLabels[i], sliderNames[i], knobLayouts[i], knobLayouts[i].row,
                  i == centreOutKnob ? &bipolarLook : nullptr);

    bindList (sourceList, listWidth, sourceLayout, sourceLayout.row);
    completeSetUp();

    frame.title = "VCF";
    frame.outlineColour = lnf.panelOutlineColour;
    frame.outlineStroke = juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    frame.tabColour = lnf.accentColour;
}

TVcf::~TVcf()
{
    releaseKnobLooks();
}
