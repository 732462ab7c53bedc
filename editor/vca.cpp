#include "editor/vca.h"

namespace
{
    using Format = TSectionPanel::ValueFormat;

    // The amplifier panel's controls: Controllers rows and rectangles in panel coordinates.
    const TSectionPanel::KnobLayout knobLayouts[] =
    {
        //  row  label format       knob                 value label
        {   72,  Format::zeroTo99,  { 56, 40, 36, 36 },  { 56, 76, 36, 20 } },     // AMP_AMOUNT
        {   70,  Format::zeroTo99,  { 102, 40, 36, 36 }, { 102, 76, 36, 20 } },    // AMP_DRIVE
        {   73,  Format::zeroTo99,  { 148, 40, 36, 36 }, { 148, 76, 36, 20 } },    // AMP_VOLUME
    };

    //                                            row   x    y  width+  rows+  margin
    const TSectionPanel::ListLayout sourceLayout { 71,  10, 40,   15,     0,     8 };    // AMP_EGSOURCE
} // namespace

TVca::TVca (MyPluginAudioProcessor& processorToUse)
    : TSectionPanel (processorToUse)
{
    for (size_t i = 0; i < sliders.size(); ++i)
        bindKnob (sliders[i], valueLabels[i], sliderNames[i], knobLayouts[i], knobLayouts[i].row);

    bindList (sourceList, listWidth, sourceLayout, sourceLayout.row);
    completeSetUp();

    frame.title = "VCA";
    frame.outlineColour = lnf.accentColour;
    frame.tabColour = lnf.accentColour;
}
