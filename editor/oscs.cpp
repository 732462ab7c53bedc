/*
 * Builds the oscillators' common panel: four knobs, two lists and two switches bound to fixed
 * Controllers rows with no index offset, then completeSetUp and the frame's title and colours.
 * Unlike the other panels here, it sets knobRange to fromRow before binding any knob.
 */
#include "editor/oscs.h"

namespace
{
    using Format = TSectionPanel::ValueFormat;

    // The common oscillator panel's controls: Controllers rows and rectangles in panel coordinates.
    const TSectionPanel::KnobLayout knobLayouts[] =
    {
        //  row  label format             knob                 value label
        {   61,  Format::pitchBendRange,  { 86, 40, 36, 36 },  { 86, 76, 36, 20 } },     // OSCS_PBRANGE
        {   55,  Format::zeroTo99,        { 132, 40, 36, 36 }, { 132, 76, 36, 20 } },    // OSCS_PORTATIME
        {   57,  Format::zeroTo99,        { 178, 40, 36, 36 }, { 178, 76, 36, 20 } },    // OSCS_ENVA
        {   58,  Format::zeroTo99,        { 224, 40, 36, 36 }, { 224, 76, 36, 20 } },    // OSCS_ENVD
    };

    //                                               row   x    y  width+  rows+  margin
    const TSectionPanel::ListLayout kbdModeLayout   { 54,  10, 40,   15,     0,     6 };    // KBD_MODE
    // Its rows start at x 270, after the fourth knob ends at 224 + 36 = 260.
    const TSectionPanel::ListLayout envRetrigLayout { 60, 270, 40,   15,     0,     6 };    // OSCS_ENVRETRIG

    const TSectionPanel::SwitchLayout legatoLayout  { 56, { 357, 30, 36, 20 } };          // OSCS_LEGATOEN
    const TSectionPanel::SwitchLayout sustainLayout { 59, { 357, 70, 36, 20 } };          // OSCS_ENVSUSEN
} // namespace

TOscs::TOscs (MyPluginAudioProcessor& processorToUse)
    : TSectionPanel (processorToUse)
{
    listRowFont = &lnf.mainFont;
    knobRange = KnobRange::fromRow;

    // Array order, not row order: the pitch-bend knob at row 61 comes first, then rows 55, 57 and
    // 58.
    for (size_t i = 0; i < sliders.size(); ++i)
        bindKnob (sliders[i], valueLabels[i], sliderNames[i], knobLayouts[i], knobLayouts[i].row);

    bindList (kbdModeList, listWidth[0], kbdModeLayout, kbdModeLayout.row);
    bindSwitch (legatoButton, legatoLayout, legatoLayout.row);
    bindSwitch (sustainButton, sustainLayout, sustainLayout.row);
    bindList (envRetrigList, listWidth[1], envRetrigLayout, envRetrigLayout.row);
    completeSetUp();

    frame.title = "Oscillators control ";
    frame.outlineColour = lnf.accentColour;
    frame.tabColour = lnf.accentColour;
}
