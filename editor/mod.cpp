#include "editor/mod.h"

namespace
{
    using Format = TSectionPanel::ValueFormat;

    // A modulation panel's controls: Controllers rows of slot 1 (slot k uses row + k - 1) and
    // rectangles in panel coordinates. Both knobs are centre-out.
    const TSectionPanel::KnobLayout knobLayouts[] =
    {
        //  row  label format       knob                  value label
        {    0,  Format::bipolar,   { 10, 540, 36, 36 },  { 10, 576, 36, 20 } },    // MODk_COARSE
        {    4,  Format::bipolar,   { 50, 540, 36, 36 },  { 50, 576, 36, 20 } },    // MODk_FINE
    };

    // The source and modulator frames are one row shorter than their 13 rows, without margin.
    //                                                 row   x    y  width+  rows+  margin
    const TSectionPanel::ListLayout sourceLayout      { 12,  16,  40,   15,    -1,     0 };    // MODk_SRC
    const TSectionPanel::ListLayout modulatorLayout   { 16,  16, 208,   15,    -1,     0 };    // MODk_CTRL
    const TSectionPanel::ListLayout destinationLayout { 20,  16, 378,   15,     0,     0 };    // MODk_DEST

    const TSectionPanel::SwitchLayout bipolarLayout   {  8, { 30, 498, 36, 20 } };           // MODk_BIPOLAR
} // namespace

TMod::TMod (int slotIndex, MyPluginAudioProcessor& processorToUse)
    : TSectionPanel (processorToUse)
    , modIndex (slotIndex)
{
    listRowFont = &lnf.mainFont;

    for (size_t i = 0; i < sliders.size(); ++i)
        bindKnob (sliders[i], valueLabels[i], sliderNames[i], knobLayouts[i], knobLayouts[i].row + modIndex, &bipolarLook);

    bindList (sourceList, listWidth[0], sourceLayout, sourceLayout.row + modIndex);
    bindList (modulatorList, listWidth[1], modulatorLayout, modulatorLayout.row + modIndex);
    bindList (destinationList, listWidth[2], destinationLayout, destinationLayout.row + modIndex);
    bindSwitch (bipolarButton, bipolarLayout, bipolarLayout.row + modIndex);
    completeSetUp();

    const auto colour = lnf.tabColours[(size_t) juce::jlimit (0, 3, modIndex)];

    frame.title = "Mod " + juce::String (modIndex + 1);
    frame.outlineColour = colour;
    frame.tabColour = colour;
    frame.tab = &narrowTab;
}

TMod::~TMod()
{
    releaseKnobLooks();
}
