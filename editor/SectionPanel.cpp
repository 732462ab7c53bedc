/*
 * Binds knobs, lists and switches to Controllers rows and keeps them and their parameters in step
 * in both directions. A panel's constructor calls bindKnob, bindList and bindSwitch, each of which
 * points activeController at the row, sets the control up from the parameter's current value and
 * records it in the knobs, lists or switches table. It then calls completeSetUp. The listener
 * callbacks find the edited control in those tables and write its parameter inside a host gesture.
 * followParameter moves controls the other way without notifying, while resized and paint place
 * and caption the controls from the same tables.
 */
#include "editor/SectionPanel.h"

namespace
{
    // The top of a fullScale knob, whose range is 0 to 1023 in steps of 1; sliderValueChanged
    // divides by it to get the normalised value.
    constexpr int knobTop = 1023;

    // Callbacks receive the inner CustomListBox, so listBoxRowSelected compares against this
    // rather than against the component.
    CustomListBox* innerList (CustomListBoxComponent& list) noexcept
    {
        return list.getListBox();
    }
} // namespace

// The tab's own corner size rounds all four corners; these pieces square off the top-right corner
// and the lower-left one (or both left ones on the narrow tab), so that the tab follows the frame.
const TSectionPanel::TitleTab TSectionPanel::standardTab {
    { 0.0f, 0.0f, 150.0f, 15.0f },
    { { 149.0f, 5.0f }, { 149.0f, 0.0f }, { 130.0f, 0.0f } },
    { { 0.0f, 10.0f }, { 0.0f, 14.0f }, { 10.0f, 14.0f }, { 10.0f, 10.0f } }
};

// The same pieces as standardTab, moved to fit a tab 50 wide.
const TSectionPanel::TitleTab TSectionPanel::narrowTab {
    { 0.0f, 0.0f, 50.0f, 15.0f },
    { { 49.0f, 5.0f }, { 49.0f, 0.0f }, { 30.0f, 0.0f } },
    { { 0.0f, 0.0f }, { 0.0f, 14.0f }, { 10.0f, 14.0f }, { 10.0f, 0.0f } }
};

//==============================================================================
TSectionPanel::TSectionPanel (MyPluginAudioProcessor& processorToUse)
    : processor (processorToUse)
{
}

TSectionPanel::~TSectionPanel() = default;

// t is a fraction of the knob's range. For example t = 0.75 gives -24 + 36 = 12 semitones, t =
// 0.255 gives bipolar 25.5 - 50 = -24.5, cut to -24, and t = 1 gives "99" and "12".
juce::String TSectionPanel::formatValue (ValueFormat format, double t)
{
    switch (format)
    {
        case ValueFormat::zeroTo99:       return juce::String::formatted ("%.0f", t * 99.0);
        case ValueFormat::bipolar:        return juce::String ((int) (t * 100.0 - 50.0));
        case ValueFormat::semitones:      return juce::String ((int) (t * 48.0 - 24.0));
        case ValueFormat::pitchBendRange: return juce::String::formatted ("%.0f", t * 12.0);
    }

    // Reached only with a value outside the four enumerators; the label then shows nothing.
    return {};
}

// Linear search in binding order; the first control bound to the id wins.
juce::Slider* TSectionPanel::findKnob (const juce::String& paramId) const noexcept
{
    for (const auto& bound : knobs)
        if (bound.row->paramId == paramId)
            return bound.knob;

    return nullptr;
}

CustomListBoxComponent* TSectionPanel::findList (const juce::String& paramId) const noexcept
{
    for (const auto& bound : lists)
        if (bound.row->paramId == paramId)
            return bound.list;

    return nullptr;
}

juce::Button* TSectionPanel::findSwitch (const juce::String& paramId) const noexcept
{
    for (const auto& bound : switches)
        if (bound.row->paramId == paramId)
            return bound.button;

    return nullptr;
}

bool TSectionPanel::showsParameter (const juce::String& paramId) const
{
    return findKnob (paramId) != nullptr || findList (paramId) != nullptr || findSwitch (paramId) != nullptr;
}

// Knobs are searched first and return on a match, so an id bound to a knob never reaches the list
// or switch branch. A list row is the plain value cut to int (2.0 selects row 2), and a switch is
// on for any nonzero value.
void TSectionPanel::followParameter (const juce::String& paramId, float plainValue)
{
    for (const auto& bound : knobs)
    {
        if (bound.row->paramId == paramId)
        {
            bound.knob->setValue (plainValue, juce::dontSendNotification);
            updateValueLabel (bound);
            return;
        }
    }

    if (auto* list = findList (paramId))
        list->selectRow ((int) plainValue);
    else if (auto* button = findSwitch (paramId))
        button->setToggleState (plainValue != 0.0f, juce::dontSendNotification);
}

void TSectionPanel::followCurrentValue (const TController& row)
{
    // Gives the plain value; an id the state does not know yields null and nothing moves.
    if (const auto* value = processor.apvts.getRawParameterValue (row.paramId))
        followParameter (row.paramId, value->load());
}

void TSectionPanel::followCurrentValues()
{
    for (const auto& bound : knobs)
        followCurrentValue (*bound.row);

    for (const auto& bound : lists)
        followCurrentValue (*bound.row);

    for (const auto& bound : switches)
        followCurrentValue (*bound.row);
}

//==============================================================================
void TSectionPanel::setLabelAndSlider (const juce::String& caption, juce::Slider& knob)
{
    // Callers must set activeController to the row first; bindKnob does so.
    const auto& row = *activeController;

    knob.setName (caption);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);

    // The larger end is the knob's top, so a row whose range runs downwards still gives an
    // increasing slider range.
    const auto top = juce::jmax (row.range.start, row.range.end);

    if (knobRange == KnobRange::fromRow)
        knob.setRange (row.range.start, top, row.range.interval);
    else
        knob.setRange (0.0, knobTop, 1.0);

    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);

    // The slider wraps the return to the default in drag notifications, so it is one gesture.
    knob.setDoubleClickReturnValue (true, row.defaultValue, juce::ModifierKeys::altModifier);

    if (auto* parameter = processor.apvts.getParameter (row.paramId))
    {
        const auto normalised = parameter->getValue();

        // Positioned without notification so set-up writes nothing back. The listener is added
        // only afterwards, so this first placement never reaches sliderValueChanged.
        if (knobRange == KnobRange::fromRow)
            knob.setValue ((int) (normalised * top), juce::dontSendNotification);
        else
            knob.setValue (normalised * (float) knobTop, juce::dontSendNotification);
    }

    addAndMakeVisible (knob);
    knob.addListener (this);
}

void TSectionPanel::setLabelAndListBox (const juce::String& caption, const juce::String& paramId,
                                        const juce::StringArray& choices, CustomListBoxComponent& list)
{
    addAndMakeVisible (list);
    // Populated before the row is selected, so selectRow has rows to pick from.
    list.populateListBox (choices);
    list.setName (caption);

    if (auto* parameter = processor.apvts.getParameter (paramId))
    {
        // Single precision, as the parameter stores it: index / (n - 1) * (n - 1) gives the index back.
        const auto lastIndex = (float) juce::jmax (0, choices.size() - 1);
        // With 5 choices lastIndex is 4, so a stored 0.75 selects row 3.
        list.selectRow ((int) (parameter->getValue() * lastIndex));
    }

    // Set last, so the initial selection above is not written back as an edit.
    list.setListener (this);
}

void TSectionPanel::setLabelAndBtn (const juce::String& caption, juce::Button& button)
{
    button.setName (caption);
    // The click flips the state before buttonClicked runs, which reads the new state.
    button.setClickingTogglesState (true);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // Return or space would toggle it again, long after the click.
    button.setWantsKeyboardFocus (false);
    button.setMouseClickGrabsKeyboardFocus (false);
    addAndMakeVisible (button);

    if (auto* parameter = processor.apvts.getParameter (activeController->paramId))
        button.setToggleState (parameter->getValue() != 0.0f, juce::dontSendNotification);

    // Added after the initial toggle state is set, so set-up sends no write.
    button.addListener (this);
}

//==============================================================================
void TSectionPanel::bindKnob (juce::Slider& knob, juce::Label& valueLabel, juce::String& name,
                              const KnobLayout& layout, int row, juce::LookAndFeel* look)
{
    // Must precede setLabelAndSlider, which reads the row from activeController.
    activeController = &Controllers[row];

    if (look != nullptr)
        knob.setLookAndFeel (look);

    setLabelAndSlider (activeController->label, knob);
    knobs.push_back ({ &knob, &valueLabel, &name, activeController, layout, look != nullptr });
}

void TSectionPanel::bindList (CustomListBoxComponent& list, int& width, const ListLayout& layout, int row)
{
    activeController = &Controllers[row];
    const auto& controller = *activeController;

    setLabelAndListBox (controller.label, controller.paramId, controller.choices, list);
    // Written after the list is populated; the table keeps a pointer to this int, so resized reads
    // the caller's variable.
    width = list.getMaxItemWidth (controller.choices);
    lists.push_back ({ &list, activeController, layout, &width });
}

void TSectionPanel::bindSwitch (juce::Button& button, const SwitchLayout& layout, int row)
{
    activeController = &Controllers[row];
    setLabelAndBtn (activeController->label, button);
    switches.push_back ({ &button, activeController, layout });
}

void TSectionPanel::completeSetUp()
{
    // Copies the captions given in setLabelAndSlider into the panel's name strings, which
    // paintCaptions draws.
    for (const auto& bound : knobs)
        *bound.name = bound.knob->getName();

    for (const auto& bound : knobs)
    {
        bound.label->setJustificationType (juce::Justification::centred);
        updateValueLabel (bound);
        addAndMakeVisible (*bound.label);
    }
}

void TSectionPanel::releaseKnobLooks()
{
    // Only knobs bound with a look are reset; the others keep whatever look they had.
    for (const auto& bound : knobs)
        if (bound.hasLook)
            bound.knob->setLookAndFeel (nullptr);
}

//==============================================================================
const TSectionPanel::BoundKnob* TSectionPanel::knobFor (const juce::Slider* slider) const noexcept
{
    for (const auto& bound : knobs)
        if (bound.knob == slider)
            return &bound;

    return nullptr;
}

void TSectionPanel::updateValueLabel (const BoundKnob& bound)
{
    const auto& knob = *bound.knob;
    // The position as a fraction of the knob's range: a fullScale knob at 512 gives 512 / 1023,
    // about 0.5005, which zeroTo99 shows as "50".
    const auto t = (knob.getValue() - knob.getMinimum()) / (knob.getMaximum() - knob.getMinimum());
    bound.label->setText (formatValue (bound.layout.format, t), juce::dontSendNotification);
}

void TSectionPanel::writeParameter (const TController& row, float normalisedValue)
{
    if (auto* parameter = processor.apvts.getParameter (row.paramId))
        parameter->setValueNotifyingHost (normalisedValue);
}

void TSectionPanel::sliderValueChanged (juce::Slider* slider)
{
    const auto* bound = knobFor (slider);

    // Sliders that were not bound here are ignored.
    if (bound == nullptr)
        return;

    updateValueLabel (*bound);

    // Every change goes to the parameter, inside a drag or not.
    activeController = bound->row;
    // Maps 0 to 1023 onto 0 to 1, so 1023 writes 1.0 and 0 writes 0.0.
    writeParameter (*activeController, (float) (slider->getValue() / (double) knobTop));
}

void TSectionPanel::sliderDragStarted (juce::Slider* slider)
{
    if (const auto* bound = knobFor (slider))
    {
        activeController = bound->row;
        // Opens a gesture keyed by the parameter id; the writes from sliderValueChanged during the
        // drag fall inside it until sliderDragEnded closes it.
        openGestures.begin (activeController->paramId);
    }
}

void TSectionPanel::sliderDragEnded (juce::Slider* slider)
{
    if (const auto* bound = knobFor (slider))
    {
        activeController = bound->row;
        openGestures.end (activeController->paramId);
    }
}

void TSectionPanel::listBoxRowSelected (CustomListBox* list, int row)
{
    for (const auto& bound : lists)
    {
        if (innerList (*bound.list) != list)
            continue;

        activeController = bound.row;
        const auto& controller = *activeController;
        const auto numChoices = controller.choices.size();

        // A missing parameter or a row outside 0 to choices - 1 writes nothing.
        if (processor.apvts.getParameter (controller.paramId) == nullptr || ! juce::isPositiveAndBelow (row, numChoices))
            return;

        // Row over (n - 1): row 3 of 5 gives 0.75. A single choice always gives 0, which avoids a
        // division by zero.
        const auto value = numChoices > 1 ? (float) row / (float) (numChoices - 1) : 0.0f;

        // A list pick is one write, so it gets its own gesture of begin, write and end.
        processor.beginParameterGesture (controller.paramId);
        writeParameter (controller, value);
        processor.endParameterGesture (controller.paramId);
        return;
    }
}

void TSectionPanel::buttonClicked (juce::Button* button)
{
    // Only bound switches are handled; clicks from other buttons pass through untouched.
    for (const auto& bound : switches)
    {
        if (bound.button != button)
            continue;

        activeController = bound.row;
        const auto& controller = *activeController;

        // The click has toggled the state already.
        processor.beginParameterGesture (controller.paramId);
        writeParameter (controller, button->getToggleState() ? 1.0f : 0.0f);
        processor.endParameterGesture (controller.paramId);
        return;
    }
}

//==============================================================================
void TSectionPanel::resized()
{
    for (const auto& bound : knobs)
    {
        bound.knob->setBounds (bound.layout.bounds);
        bound.label->setBounds (bound.layout.labelBounds);
    }

    // One list row is as high as the font, cut to int.
    const auto rowHeight = (int) listRowFont->getHeight();

    for (const auto& bound : lists)
    {
        const auto& layout = bound.layout;
        const auto rows = bound.list->getNumRows() + layout.rowsAdjust;
        // For example 4 rows, rowsAdjust 1, font height 14 and margin 4 give a list (4 + 1) * 14 +
        // 4 = 74 high.
        bound.list->setBounds (layout.x, layout.y, *bound.width + layout.extraWidth, rows * rowHeight + layout.margin);
    }

    for (const auto& bound : switches)
        bound.button->setBounds (bound.layout.bounds);
}

void TSectionPanel::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    constexpr auto cornerSize = 10.0f;

    g.setColour (lnf.panelBackgroundColour);
    g.fillRoundedRectangle (area, cornerSize);

    // The same rectangle and corner size as the fill, so the outline runs along the fill's edge.
    juce::Path outline;
    outline.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                 cornerSize, cornerSize, true, true, true, true);
    g.setColour (frame.outlineColour);
    g.strokePath (outline, frame.outlineStroke);

    // Drawn after the frame so the tab and captions sit on top of it.
    paintTitleTab (g, frame.title, frame.tabColour, *frame.tab);
    paintCaptions (g, juce::Justification::centred);
}

void TSectionPanel::paintTitleTab (juce::Graphics& g, const juce::String& title, juce::Colour colour, const TitleTab& tab) const
{
    g.setColour (colour);
    // Rounds all four tab corners; the pieces below then cover the ones that must stay square.
    g.fillRoundedRectangle (tab.tab, 10.0f);

    const auto fillPiece = [&g] (const juce::Point<float>* points, int numPoints)
    {
        juce::Path piece;
        piece.startNewSubPath (points[0]);

        for (int i = 1; i < numPoints; ++i)
            piece.lineTo (points[i]);

        piece.closeSubPath();
        // Each piece is stroked 2 wide as well as filled, so its edges also cover the antialiased
        // rim of the rounded corner.
        g.strokePath (piece, juce::PathStrokeType (2.0f));
        g.fillPath (piece);
    };

    fillPiece (tab.topRight, (int) std::size (tab.topRight));
    fillPiece (tab.leftCorner, (int) std::size (tab.leftCorner));

    g.setColour (lnf.titleTextColour);
    g.setFont (lnf.titleFont);
    // The title is centred in the tab's own rectangle, not in the whole panel.
    g.drawText (title, tab.tab, juce::Justification::centred, true);
}

void TSectionPanel::paintCaptions (juce::Graphics& g, juce::Justification justification) const
{
    g.setFont (lnf.mainFont);

    const auto caption = [&g, justification] (const juce::String& text, juce::Rectangle<int> bounds)
    {
        // Each caption sits in a 20-pixel strip directly above its control, as wide as the
        // control.
        g.drawText (text, bounds.getX(), bounds.getY() - 20, bounds.getWidth(), 20, justification, true);
    };

    for (const auto& bound : knobs)
        caption (*bound.name, bound.knob->getBounds());

    for (const auto& bound : lists)
        caption (bound.list->getName(), bound.list->getBounds());

    for (const auto& bound : switches)
        caption (bound.button->getName(), bound.button->getBounds());
}
