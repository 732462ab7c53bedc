#include "editor/lfo.h"

namespace
{
    using Format = TSectionPanel::ValueFormat;

    // The LFO panel's controls: Controllers rows and rectangles in panel coordinates.
    const TSectionPanel::KnobLayout knobLayouts[] =
    {
        //  row  label format       knob                 value label
        {   88,  Format::zeroTo99,  { 10, 40, 36, 36 },  { 10, 76, 36, 20 } },     // LFO_RATE
        {   89,  Format::bipolar,   { 56, 40, 36, 36 },  { 56, 76, 36, 20 } },     // LFO_SLOPE, centre-out
        {   91,  Format::zeroTo99,  { 168, 40, 36, 36 }, { 168, 76, 36, 20 } },    // LFO_PHASE
        {   94,  Format::zeroTo99,  { 342, 40, 36, 36 }, { 342, 76, 36, 20 } },    // VIBR_RATE
    };

    //                                            row   x    y  width+  rows+  margin
    const TSectionPanel::ListLayout formLayout    { 90, 102, 40,   15,     0,     6 };    // LFO_FORM
    const TSectionPanel::ListLayout retrigLayout  { 92, 214, 40,   15,     0,     6 };    // LFO_RETRIG

    const TSectionPanel::SwitchLayout syncLayout { 93, { 286, 40, 36, 20 } };           // LFO_SYNC

    constexpr size_t centreOutKnob = 1;

    // The knobs are set up in this order, the vibrato rate before the phase.
    constexpr size_t setUpOrder[] = { 0, 1, 3, 2 };
} // namespace

TLfo::TLfo (MyPluginAudioProcessor& processorToUse)
    : TSectionPanel (processorToUse)
{
    listRowFont = &lnf.mainFont;

    for (const auto i : setUpOrder)
        bindKnob (sliders[i], valueLabels[i], sliderNames[i], knobLayouts[i], knobLayouts[i].row,
                  i == centreOutKnob ? &bipolarLook : nullptr);

    bindList (formList, listWidth[0], formLayout, formLayout.row);
    bindList (retrigList, listWidth[1], retrigLayout, retrigLayout.row);
    bindSwitch (syncButton, syncLayout, syncLayout.row);
    completeSetUp();

    frame.title = "LFO";
    frame.outlineColour = lnf.panelOutlineColour;
    frame.tabColour = lnf.accentColour;
}

TLfo::~TLfo()
{
    releaseKnobLooks();
}
