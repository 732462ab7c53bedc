/*
 * Draws an envelope editor with four draggable handles over a rounded pad, and keeps the handles,
 * the processor's parameters and any registered text editors in step. A drag on a Thumb moves it
 * within the area getDragArea allows. It then turns the handle's pixel position into a text value
 * on a 0 to 99 scale and a plain parameter value on a 0 to 1023 scale, and calls the thumb's moved
 * callback, which carries the later handles along and repaints. resized and the update methods go
 * the other way, from parameter values to pixels. rowFor picks each stage's controller row by
 * egIndex and records it as activeController, which updateReleaseThumb reads right after
 * readPlainValue has set it.
 */
#include "widgets/XyPadADSR.h"

//==============================================================================
XyPadADSR::Thumb::Thumb (XyPadADSR* owner)
    : pad (owner)
{
    // Clicking a handle leaves keyboard focus where it was.
    setMouseClickGrabsKeyboardFocus (false);
}

// Identifies the handle by comparing its own address with the pad's thumb members; any thumb that
// is not hold, attack or decay-sustain counts as release.
XyPadADSR::Thumb::Role XyPadADSR::Thumb::getRole() const noexcept
{
    if (this == &pad->holdThumb)
        return Role::hold;

    if (this == &pad->attackThumb)
        return Role::attack;

    if (this == &pad->decaySustainThumb)
        return Role::decaySustain;

    return Role::release;
}

// Gives the stored mouse-down point for this handle's role, so mouseDown writes the same point
// that mouseDrag later reads back.
juce::Point<int>& XyPadADSR::Thumb::dragOrigin() noexcept
{
    switch (getRole())
    {
        case Role::hold:            return holdOrigin;
        case Role::attack:          return attackOrigin;
        case Role::decaySustain:    return decaySustainOrigin;
        case Role::release:         break;
    }

    return releaseOrigin;
}

// The rectangle the handle's bounds are clamped into while dragging. Hold runs along the bottom
// row from 0, and attack runs along the top from the hold handle's x. Decay-sustain starts one
// handle width right of attack and spans padHeight vertically. Release lies at the sustain height
// and ends at the pad's right edge, stageWidth plus a handle wide, so its x ranges from w -
// stageWidth - size to w - size.
juce::Rectangle<int> XyPadADSR::Thumb::getDragArea() const noexcept
{
    const auto w = pad->getWidth();
    const auto h = pad->getHeight();
    const auto size = XyPadADSR::thumbSize;

    switch (getRole())
    {
        case Role::hold:            return { 0, h - size, pad->stageWidth, size };
        case Role::attack:          return { pad->holdThumb.getX(), 0, pad->stageWidth, size };
        case Role::decaySustain:    return { pad->attackThumb.getX() + size, 0, pad->stageWidth, pad->padHeight };
        case Role::release:         break;
    }

    return { w - pad->stageWidth - size, pad->decaySustainThumb.getY(), pad->stageWidth + size, size };
}

void XyPadADSR::Thumb::mouseEnter (const juce::MouseEvent&)
{
    // The combined handle moves on both axes, the others only sideways.
    setMouseCursor (getRole() == Role::decaySustain ? juce::MouseCursor::UpDownLeftRightResizeCursor
                                                    : juce::MouseCursor::LeftRightResizeCursor);
}

void XyPadADSR::Thumb::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void XyPadADSR::Thumb::mouseDown (const juce::MouseEvent& e)
{
    // Stored in the handle's own coordinates; mouseDrag measures the mouse's offset from it.
    dragOrigin() = e.getPosition();

    // Opens a host gesture for each parameter the handle drives, two for the combined handle;
    // mouseUp closes the same ones.
    switch (getRole())
    {
        case Role::hold:            pad->beginGesture (holdRow); break;
        case Role::attack:          pad->beginGesture (attackRow); break;
        case Role::decaySustain:    pad->beginGesture (decayRow); pad->beginGesture (sustainRow); break;
        case Role::release:         pad->beginGesture (releaseRow); break;
    }
}

void XyPadADSR::Thumb::mouseUp (const juce::MouseEvent&)
{
    switch (getRole())
    {
        case Role::hold:            pad->endGesture (holdRow); break;
        case Role::attack:          pad->endGesture (attackRow); break;
        case Role::decaySustain:    pad->endGesture (decayRow); pad->endGesture (sustainRow); break;
        case Role::release:         pad->endGesture (releaseRow); break;
    }
}

void XyPadADSR::Thumb::mouseDrag (const juce::MouseEvent& e)
{
    // Shifts the bounds by how far the mouse has moved from the press point, then clamps them into
    // the role's area, so the handle never leaves its stage.
    const auto bounds = (getBounds() + (e.getPosition() - dragOrigin())).constrainedWithin (getDragArea());
    setBounds (bounds);

    // The clamped position, not the raw mouse position, feeds the values.
    applyDrag (bounds.getX(), bounds.getY());

    if (moved)
        moved (getPosition().toDouble());
}

// Converts the handle's clamped top-left pixel into the text and plain values, each stage measured
// over its own travel.
void XyPadADSR::Thumb::applyDrag (int x, int y)
{
    auto& p = *pad;
    const auto w = p.getWidth();
    const auto h = p.getHeight();
    const auto size = XyPadADSR::thumbSize;
    const auto timeTravel = p.timeTravel();
    const auto levelTravel = p.levelTravel();

    // Texts first, then the parameters; the texts are written on every step.
    switch (getRole())
    {
        case Role::hold:
            p.holdX = x;
            // Example: with a timeTravel of 200 and x of 100, the text is (int) 49.95 = 49 and the
            // plain value 511.5.
            p.writeText (holdAxis, (int) (x * 99.9 / timeTravel));
            p.writeParameter (holdRow, p.holdX * 1023.0 / timeTravel);
            break;

        case Role::attack:
            // The handle can sit on the hold handle's whole pixel, left of the fractional holdX;
            // a negative width would carry it out of its area on the next hold drag.
            p.attackWidth = juce::jmax (0.0, x - p.holdX);
            p.writeText (attackAxis, (p.attackThumb.getX() - p.holdThumb.getX()) * 99 / timeTravel);
            p.writeParameter (attackRow, p.attackWidth * 1023.0 / timeTravel);
            break;

        case Role::decaySustain:
        {
            // Pixels from the right side of the attack handle to this one, and pixels of height
            // above the bottom row of handles.
            const auto decayPixels = x - p.attackThumb.getX() - size;
            const auto levelPixels = h - y - size;

            p.decayWidth = decayPixels;
            p.writeText (decayAxis, decayPixels * 99 / timeTravel);
            p.writeText (sustainAxis, levelPixels * 99 / levelTravel);
            p.writeParameter (decayRow, p.decayWidth * 1023.0 / timeTravel);
            p.writeParameter (sustainRow, levelPixels * 1023 / levelTravel);
            break;
        }

        case Role::release:
        {
            // Measured leftwards from the pad's right edge: at x = w - size this is 0, and at the
            // left end of its area it is stageWidth.
            const auto releasePixels = w - x - size;

            p.writeText (releaseAxis, releasePixels * 99 / p.stageWidth);
            p.writeParameter (releaseRow, releasePixels * 1023 / p.stageWidth);
            break;
        }
    }
}

void XyPadADSR::Thumb::paint (juce::Graphics& g)
{
    g.setColour (pad->lnf.accentColour);
    // A ring inset by a pixel, whose centre sits 7 pixels in from the handle's top-left, where
    // paint joins the envelope lines.
    g.drawEllipse (1.0f, 1.0f, 12.0f, 12.0f, 2.0f);
}

//==============================================================================
XyPadADSR::XyPadADSR (MyPluginAudioProcessor* processorToUse, int egIndexToUse)
    : processor (processorToUse)
    , egIndex (egIndexToUse)
{
    const auto size = thumbSize;

    // Each handle carries those after it along, so the later stages keep their lengths; the
    // release handle always sits at the sustain height.
    const std::pair<Thumb*, int> handles[] = { { &holdThumb, holdRow },
                                               { &attackThumb, attackRow },
                                               { &decaySustainThumb, decayRow },
                                               { &releaseThumb, releaseRow } };

    // Each handle is named after its first row; rowFor also sets activeController as a side
    // effect.
    for (const auto& [thumb, firstRow] : handles)
    {
        thumb->setName (rowFor (firstRow).name);
        addAndMakeVisible (*thumb);
    }

    // Keeps attackWidth and decayWidth unchanged, so the attack handle and then the decay-sustain
    // handle shift by as much as hold did. setTopLeftPosition does not run their own moved
    // callbacks, so this callback places both.
    holdThumb.moved = [this, size] (juce::Point<double>)
    {
        attackThumb.setTopLeftPosition ((int) (holdThumb.getX() + attackWidth), attackThumb.getY());
        decaySustainThumb.setTopLeftPosition ((int) (attackThumb.getX() + decayWidth + size), decaySustainThumb.getY());
        repaint();
    };

    attackThumb.moved = [this, size] (juce::Point<double>)
    {
        decaySustainThumb.setTopLeftPosition ((int) (attackThumb.getX() + decayWidth + size), decaySustainThumb.getY());
        repaint();
    };

    // Only the height is carried to release; its x stays measured from the right edge.
    decaySustainThumb.moved = [this] (juce::Point<double>)
    {
        releaseThumb.setTopLeftPosition (releaseThumb.getX(), decaySustainThumb.getY());
        repaint();
    };

    releaseThumb.moved = [this] (juce::Point<double>) { repaint(); };

    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

//==============================================================================
void XyPadADSR::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (lnf.padBackgroundColour);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 10.0f);

    juce::Path outline;
    outline.addRoundedRectangle (0.0f, 0.0f, w, h, 10.0f, 10.0f, true, true, true, true);
    g.setColour (lnf.padOutlineColour);
    g.strokePath (outline, juce::PathStrokeType (1.0f));

    // Handle centres, 7 pixels in from each top-left.
    const auto centreOf = [] (const Thumb& t)
    {
        return juce::Point<float> ((float) t.getX() + 7.0f, (float) t.getY() + 7.0f);
    };

    const auto hold = centreOf (holdThumb);
    const auto attack = centreOf (attackThumb);
    const auto decay = centreOf (decaySustainThumb);
    const auto release = centreOf (releaseThumb);
    const juce::Point<float> end (w - 7.0f, h - 7.0f);

    // The envelope runs flat from the left edge at hold height, then up to the attack peak and
    // down to the decay-sustain point. It continues flat along the sustain level to the release
    // handle's x, down to the inset bottom-right end, and flat to the right edge.
    g.setColour (lnf.envelopeLineColour);
    g.drawLine ({ { 0.0f, hold.y }, hold }, 2.0f);
    g.drawLine ({ hold, attack }, 2.0f);
    g.drawLine ({ attack, decay }, 2.0f);
    g.drawLine ({ decay, { (float) releaseThumb.getX() + 7.0f, decay.y } }, 2.0f);
    g.drawLine ({ release, end }, 2.0f);
    g.drawLine ({ end, { w, end.y } }, 2.0f);
}

// Places every handle from the parameters' raw values, read as plain values of 0 to 1023; a
// parameter the tree lacks reads as 0. The fractional holdX, attackWidth and decayWidth are kept
// for the moved callbacks and the drags, while the handles sit at truncated pixels.
void XyPadADSR::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto size = thumbSize;
    const auto travel = (float) timeTravel();

    const auto rawValue = [this] (const char* suffix)
    {
        if (auto* value = processor->apvts.getRawParameterValue (paramIdFor (suffix)))
            return value->load();

        return 0.0f;
    };

    // Example: a travel of 200 and a raw hold of 511.5 give a holdX of 100.
    holdX = travel * rawValue ("_HOLD") / 1023.0f;
    holdThumb.setBounds ((int) holdX, h - size, size, size);

    attackWidth = travel * rawValue ("_ATTACK") / 1023.0f;
    attackThumb.setBounds ((int) (holdThumb.getX() + attackWidth), 0, size, size);

    decayWidth = travel * rawValue ("_DECAY") / 1023.0f;
    // A sustain of 0 puts the handle on the bottom row at h - size; 1023 lifts it by the whole
    // levelTravel.
    const auto sustainY = (int) ((float) (h - size) - (float) levelTravel() * rawValue ("_SUSTAIN") / 1023.0f);
    decaySustainThumb.setBounds ((int) (attackThumb.getX() + size + decayWidth), sustainY, size, size);

    // The release stage spans the whole stage width, measured from the right edge.
    const auto releaseWidth = (float) stageWidth * rawValue ("_RELEASE") / 1023.0f;
    releaseThumb.setBounds ((int) ((float) (w - size) - releaseWidth), decaySustainThumb.getY(), size, size);
}

//==============================================================================
void XyPadADSR::registerTextEditor (juce::TextEditor* editor, Axis axis)
{
    // The editor is listened to even when the axis is out of range, but it is only kept in a list
    // for axes hold through release.
    if (editor == nullptr)
        return;

    editor->addListener (this);

    const std::lock_guard<std::mutex> lock (editorListsLock);

    if (axis >= holdAxis && axis <= releaseAxis)
        editorLists[(size_t) axis].push_back (editor);
}

void XyPadADSR::deregisterTextEditor (juce::TextEditor* editor)
{
    if (editor == nullptr)
        return;

    editor->removeListener (this);

    const std::lock_guard<std::mutex> lock (editorListsLock);

    // Searches every axis, since the axis an editor was registered under is not stored.
    for (auto& list : editorLists)
        list.erase (std::remove (list.begin(), list.end(), editor), list.end());
}

// Only the first editor registered for an axis is ever written.
juce::TextEditor* XyPadADSR::firstEditorOf (Axis axis)
{
    const std::lock_guard<std::mutex> lock (editorListsLock);
    const auto& list = editorLists[(size_t) axis];
    return list.empty() ? nullptr : list.front();
}

void XyPadADSR::writeText (Axis axis, int value)
{
    // Written on every drag step; false keeps setText from sending a change message.
    if (auto* editor = firstEditorOf (axis))
        editor->setText (juce::String (value), false);
}

void XyPadADSR::updateText (Axis axis, int value)
{
    // Rewrites only a changed text, so repeated updates from the parameter side leave the editor
    // alone.
    if (auto* editor = firstEditorOf (axis))
        if (const auto text = juce::String (value); editor->getText() != text)
            editor->setText (text, false);
}

//==============================================================================
const TController& XyPadADSR::rowFor (int firstRow) noexcept
{
    // A stage's rows are offset by egIndex, so firstRow + egIndex picks this envelope's row; the
    // pointer stays set for later reads of activeController.
    activeController = &Controllers[firstRow + egIndex];
    return *activeController;
}

juce::String XyPadADSR::paramIdFor (const char* suffix) const
{
    // Example: egIndex 0 and "_HOLD" give "EG1_HOLD".
    return "EG" + juce::String (egIndex + 1) + suffix;
}

void XyPadADSR::beginGesture (int firstRow)
{
    // Gestures are tracked by the row's paramId.
    openGestures.begin (rowFor (firstRow).paramId);
}

void XyPadADSR::endGesture (int firstRow)
{
    openGestures.end (rowFor (firstRow).paramId);
}

// Divides the plain value by 1023 into the normalised range, so 511.5 becomes 0.5.
void XyPadADSR::writeParameter (int firstRow, double plainValue)
{
    // A handle can sit up to a pixel before the fractional stage start, so the value is kept in range.
    if (auto* parameter = processor->apvts.getParameter (rowFor (firstRow).paramId))
        parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, (float) (plainValue / 1023.0)));
}

float XyPadADSR::readPlainValue (int firstRow)
{
    const auto& row = rowFor (firstRow);

    // Scales the normalised value by the larger end of the row's range, so 0.5 over a range of 0
    // to 1023 gives 511.5; a missing parameter reads as 0.
    if (auto* parameter = processor->apvts.getParameter (row.paramId))
        return parameter->getValue() * juce::jmax (row.range.start, row.range.end);

    return 0.0f;
}

//==============================================================================
void XyPadADSR::updateHoldThumb()
{
    // Moves the hold handle from the parameter, then calls its moved callback directly so the
    // later handles follow and the pad repaints, as after a drag.
    const auto plain = readPlainValue (holdRow);

    holdX = (float) timeTravel() * plain / 1023.0f;
    holdThumb.setTopLeftPosition ((int) holdX, holdThumb.getY());
    // The cast applies before the integer arithmetic, so 511.5 gives 511 * 99 / 1023 = 49.
    updateText (holdAxis, (int) plain * 99 / 1023);
    holdThumb.moved (holdThumb.getPosition().toDouble());
}

void XyPadADSR::updateAttackThumb()
{
    const auto plain = readPlainValue (attackRow);

    attackWidth = (float) timeTravel() * plain / 1023.0f;
    attackThumb.setTopLeftPosition ((int) (holdThumb.getX() + attackWidth), attackThumb.getY());
    updateText (attackAxis, (int) plain * 99 / 1023);
    attackThumb.moved (attackThumb.getPosition().toDouble());
}

void XyPadADSR::updateDecayThumb()
{
    const auto plain = readPlainValue (decayRow);

    decayWidth = (float) timeTravel() * plain / 1023.0f;
    decaySustainThumb.setTopLeftPosition ((int) (attackThumb.getX() + thumbSize + decayWidth), decaySustainThumb.getY());
    updateText (decayAxis, (int) plain * 99 / 1023);
    decaySustainThumb.moved (decaySustainThumb.getPosition().toDouble());
}

void XyPadADSR::updateSustainThumb()
{
    const auto plain = readPlainValue (sustainRow);

    // The same height mapping as in resized.
    decaySustainThumb.setTopLeftPosition (decaySustainThumb.getX(),
                                          (int) ((float) (getHeight() - thumbSize) - (float) levelTravel() * plain / 1023.0f));
    // Computed in float here: 511.5 gives 49.5, truncated to 49.
    updateText (sustainAxis, (int) (plain * 99.0f / 1023.0f));
    decaySustainThumb.moved (decaySustainThumb.getPosition().toDouble());
}

void XyPadADSR::updateReleaseThumb()
{
    const auto plain = readPlainValue (releaseRow);
    // Relies on readPlainValue having just set activeController to the release row.
    const auto& row = *activeController;
    const auto start = (double) row.range.start;
    const auto top = (double) juce::jmax (row.range.start, row.range.end);

    // Maps the value's place between the range's start and top across stageWidth, leftwards from
    // the right edge: start gives w - size, and top gives w - size - stageWidth.
    releaseThumb.setTopLeftPosition ((int) (getWidth() - thumbSize - stageWidth * (plain - start) / (top - start)),
                                     releaseThumb.getY());
    updateText (releaseAxis, (int) (plain * 99.0f / 1023.0f));
    // Release carries no handles along, so a plain repaint matches what its moved callback does.
    repaint();
}
