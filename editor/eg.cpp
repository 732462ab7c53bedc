/*
 * Builds one envelope panel: five read-only value boxes, the envelope pad, the retrigger list and
 * the cycle switch, each tied to a Controllers row offset by the envelope index. The panel listens
 * to the boxes' mouse events itself, so a vertical drag on a box opens a gesture on mouseDown,
 * writes the parameter on each mouseDrag and closes it on mouseUp. followParameter sends the five
 * stage parameters to the pad's handles and everything else to the base panel.
 */
#include "editor/eg.h"

namespace
{
    // An envelope panel's controls: Controllers rows of envelope 1 (envelope k uses row + k - 1)
    // and rectangles in panel coordinates. The stages' rows interleave the two envelopes:
    // stage s of envelope 1 is row 74 + 2 * s.
    constexpr int firstStageRow = 74;

    // Indexed by stage and 57 pixels apart; the same index picks the box, key, letter and
    // parameter row.
    const juce::Rectangle<int> boxBounds[] =
    {
        { 21, 25, 40, 15 },     // EGk_HOLD
        { 78, 25, 40, 15 },     // EGk_ATTACK
        { 135, 25, 40, 15 },    // EGk_DECAY
        { 192, 25, 40, 15 },    // EGk_SUSTAIN
        { 249, 25, 40, 15 },    // EGk_RELEASE
    };

    // A key's position is its stage: setLabelAndTextEditor looks the key up here and uses its
    // index, so this order must match boxBounds.
    const char* const boxKeys[]    = { "textHold", "textAtack", "textDecay", "textSustain", "textRelease" };
    const char* const boxLetters[] = { "H", "A", "D", "S", "R" };

    const juce::Rectangle<int> padBounds { 20, 45, 270, 105 };

    //                                            row   x    y  width+  rows+  margin
    const TSectionPanel::ListLayout retrigLayout { 84, 306, 45,    5,     0,     8 };    // EGk_RETRIG

    const TSectionPanel::SwitchLayout cycleLayout { 86, { 306, 106, 36, 20 } };         // EGk_CYCLE

    constexpr int dragUnitsPerPixel = 2;
    // The top plain value: a drag clamps to 0..1023, writes value / 1023 as the normalised value
    // and shows value * 99 / 1023.
    constexpr int plainTop = 1023;
} // namespace

TEg::TEg (int envelopeIndex, MyPluginAudioProcessor& processorToUse)
    : TSectionPanel (processorToUse)
    , egIndex (envelopeIndex)
{
    pad = std::make_unique<XyPadADSR> (&processor, egIndex);

    bindList (retrigList, listWidth, retrigLayout, retrigLayout.row + egIndex);
    bindSwitch (cycleButton, cycleLayout, cycleLayout.row + egIndex);

    addAndMakeVisible (*pad);

    // Box s is registered under the pad's axis with value s, in the same stage order as the boxes.
    for (int stage = 0; stage < numStages; ++stage)
        pad->registerTextEditor (&valueBoxes[(size_t) stage], (XyPadADSR::Axis) stage);

    for (int stage = 0; stage < numStages; ++stage)
        setLabelAndTextEditor (boxKeys[stage], valueBoxes[(size_t) stage]);
}

TEg::~TEg()
{
    // The pad outlives the boxes, so it must hold none of them by then.
    for (auto& box : valueBoxes)
        pad->deregisterTextEditor (&box);
}

juce::String TEg::boxText (int plainValue)
{
    // Integer arithmetic truncates: 1023 shows 99, 512 gives 50688 / 1023 and shows 49, and 0
    // shows 0.
    return juce::String (plainValue * 99 / plainTop);
}

const TController& TEg::stageRow (int stage) const noexcept
{
    // Stage s of envelope 1 sits at 74 + 2 * s and envelope 2 one row further: release (s = 4) of
    // envelope 2 is row 74 + 8 + 1 = 83.
    return Controllers[firstStageRow + 2 * stage + egIndex];
}

int TEg::stageOf (const juce::String& paramId) const noexcept
{
    for (int stage = 0; stage < numStages; ++stage)
        if (stageRow (stage).paramId == paramId)
            return stage;

    return -1;
}

bool TEg::showsParameter (const juce::String& paramId) const
{
    return stageOf (paramId) >= 0 || TSectionPanel::showsParameter (paramId);
}

void TEg::followParameter (const juce::String& paramId, float plainValue)
{
    // plainValue reaches only the base panel; a stage parameter just makes its handle update, and
    // -1 for any other ID falls to the default branch.
    switch (stageOf (paramId))
    {
        case 0:  pad->updateHoldThumb(); break;
        case 1:  pad->updateAttackThumb(); break;
        case 2:  pad->updateDecayThumb(); break;
        case 3:  pad->updateSustainThumb(); break;
        case 4:  pad->updateReleaseThumb(); break;
        default: TSectionPanel::followParameter (paramId, plainValue); break;
    }
}

void TEg::followCurrentValues()
{
    TSectionPanel::followCurrentValues();

    for (int stage = 0; stage < numStages; ++stage)
        followCurrentValue (stageRow (stage));
}

int TEg::stageOf (const juce::Component* component) const noexcept
{
    for (int stage = 0; stage < numStages; ++stage)
        if (component == &valueBoxes[(size_t) stage])
            return stage;

    return -1;
}

void TEg::setLabelAndTextEditor (const juce::String& key, juce::TextEditor& box)
{
    box.setMultiLine (false);
    box.setReturnKeyStartsNewLine (false);
    box.setReadOnly (true);
    box.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);

    const auto* begin = std::begin (boxKeys);
    // An unknown key leaves the search at the end, giving 5, so the box gets empty text instead of
    // reading a row past the stages.
    const auto stage = (int) (std::find_if (begin, std::end (boxKeys), [&key] (const char* k) { return key == k; }) - begin);

    juce::String text;

    // A missing parameter also leaves the text empty; the atomic raw value is truncated to int
    // before boxText.
    if (stage < numStages)
        if (const auto* raw = processor.apvts.getRawParameterValue (stageRow (stage).paramId))
            text = boxText ((int) raw->load());

    box.setText (text, true);
    box.setJustification (juce::Justification::centredRight);
    box.setIndents (4, 1);
    box.applyColourToAllText (lnf.textEditorTextColour, true);
    box.applyFontToAllText (lnf.mainFont, true);

    addAndMakeVisible (box);
    // The panel hears the box's mouse events, which is why mouseDown, mouseDrag and mouseUp find
    // the stage from e.eventComponent.
    box.addMouseListener (this, false);

    // Read-only and dragged: it takes no keys, so that no click or focus search leads them away
    // from the on-screen keyboard.
    box.setWantsKeyboardFocus (false);
    box.setMouseClickGrabsKeyboardFocus (false);
}

//==============================================================================
void TEg::mouseDown (const juce::MouseEvent& e)
{
    const auto stage = stageOf (e.eventComponent);

    if (stage < 0)
        return;

    activeController = &stageRow (stage);
    const auto& row = *activeController;

    // The start value in plain units is the normalised value times the larger end of the row's
    // range, truncated, so 0.5 on a 0..1023 range starts at 511.
    if (auto* parameter = processor.apvts.getParameter (row.paramId))
        dragStartValues[(size_t) stage] = (int) (parameter->getValue() * juce::jmax (row.range.start, row.range.end));

    // Opened here and closed with the same ID in mouseUp.
    openGestures.begin (row.paramId);
}

void TEg::mouseDrag (const juce::MouseEvent& e)
{
    const auto stage = stageOf (e.eventComponent);

    if (stage < 0)
        return;

    // Two units a pixel; dragging up increases the value.
    const auto value = juce::jlimit (0, plainTop, dragStartValues[(size_t) stage] - dragUnitsPerPixel * e.getDistanceFromDragStartY());
    auto& box = valueBoxes[(size_t) stage];
    const auto text = boxText (value);

    // The text is set only when it changes, and without a change message; each shown step covers
    // about ten plain values.
    if (box.getText() != text)
        box.setText (text, false);

    activeController = &stageRow (stage);

    if (auto* parameter = processor.apvts.getParameter (activeController->paramId))
        parameter->setValueNotifyingHost ((float) value / (float) plainTop);
}

void TEg::mouseUp (const juce::MouseEvent& e)
{
    const auto stage = stageOf (e.eventComponent);

    if (stage < 0)
        return;

    activeController = &stageRow (stage);
    openGestures.end (activeController->paramId);
}

//==============================================================================
void TEg::resized()
{
    // Fixed rectangles: nothing here scales with the panel's size. The boxes are placed before the
    // base layout and the pad after it.
    for (int stage = 0; stage < numStages; ++stage)
        valueBoxes[(size_t) stage].setBounds (boxBounds[stage]);

    TSectionPanel::resized();
    pad->setBounds (padBounds);
}

void TEg::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();

    // Unlike the other panels: no background, and a thin outline under the accent one.
    juce::Path outline;
    outline.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), 10.0f, 10.0f, true, true, true, true);
    g.setColour (lnf.panelOutlineColour);
    g.strokePath (outline, juce::PathStrokeType (1.0f));
    g.setColour (lnf.accentColour);
    g.strokePath (outline, juce::PathStrokeType (2.0f));

    paintTitleTab (g, "ENVELOPE GENERATOR " + juce::String (egIndex + 1), lnf.accentColour, standardTab);

    g.setColour (lnf.accentColour);

    for (const auto& bounds : boxBounds)
    {
        juce::Path frameOfBox;
        // Each frame runs from 1 pixel left of and above the box to 2 pixels right and 1 below:
        // the hold box 21, 25, 40 x 15 gets 20, 24, 43 x 17.
        frameOfBox.addRoundedRectangle ((float) bounds.getX() - 1.0f, (float) bounds.getY() - 1.0f,
                                        (float) bounds.getWidth() + 3.0f, (float) bounds.getHeight() + 2.0f,
                                        10.0f, 10.0f, true, true, true, true);
        g.strokePath (frameOfBox, juce::PathStrokeType (1.0f));
    }

    // The letter sits inside the left end of its box, the value at the right end.
    g.setColour (lnf.titleTextColour);
    g.setFont (lnf.mainFont);

    for (int stage = 0; stage < numStages; ++stage)
    {
        const auto& bounds = boxBounds[stage];
        g.drawText (boxLetters[stage], juce::Rectangle<float> ((float) bounds.getX() + 6.0f, (float) bounds.getY() + 1.0f, 8.0f, (float) bounds.getHeight()),
                    juce::Justification::centred, true);
    }

    g.drawText ("Time", juce::Rectangle<float> ((float) padBounds.getX(), (float) padBounds.getBottom(), (float) padBounds.getWidth(), 20.0f),
                juce::Justification::centred, true);

    paintCaptions (g, juce::Justification::centredLeft);

    // Read upward along the pad's left edge; the rotation stays, so this comes last.
    g.setColour (lnf.titleTextColour);
    g.setFont (lnf.mainFont.withExtraKerningFactor (0.1f));
    g.setOpacity (1.0f);
    // Rotating by -90 degrees maps a point (x, y) to (y, -x), so drawing at (-115, font height +
    // 4) starts the word at y = 115 with its baseline at x = font height + 4, reading upward.
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi));
    g.drawSingleLineText ("Amplitude", -115, (int) (lnf.mainFont.getHeight() + 4.0f), juce::Justification::left);
}
