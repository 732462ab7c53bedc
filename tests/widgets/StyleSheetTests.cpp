/*
 * Tests CustomLNF: its fonts and typefaces, the colour identifiers it leaves alone, and how it
 * draws button text, switches, labels, text editors, combo boxes, rotary knobs, tooltips and
 * vertical tabs. Most tests paint a component under the style and compare pixels, or whole images,
 * with a reference drawn directly through juce::Graphics. That way a difference in font, colour or
 * position shows. The Styled wrapper and the KnobDrawing and TabDrawing fixtures attach a
 * CustomLNF and detach it before it is destroyed. Font sizes belong to each instance, which
 * InstancesAreIndependent checks.
 */
#include "widgets/WidgetTestHelpers.h"

#include "widgets/CustomListBoxComponent.h"
#include "widgets/CustomTabbedComponent.h"
#include "widgets/StyleSheet.h"

using namespace WidgetTest;

namespace
{
    const juce::Colour accent (0xffeb460a);
    const juce::Colour lightGrey (0xffd3d3d3);
    const juce::Colour white (0xffffffff);
    const juce::Colour black (0xff000000);

    /** A component drawn by its own CustomLNF, reset before the look-and-feel goes. */
    template <typename ComponentType>
    struct Styled
    {
        // Arguments go to the component's constructor, as Styled<juce::Label> (name, text) uses.
        template <typename... Args>
        explicit Styled (Args&&... args) : component (std::forward<Args> (args)...)
        {
            component.setLookAndFeel (&lnf);
        }

        // Detaching first leaves the component no pointer to lnf during teardown; lnf is declared
        // first, so it is destroyed last in any case.
        ~Styled() { component.setLookAndFeel (nullptr); }

        CustomLNF lnf;
        ComponentType component;
    };
} // namespace

//==============================================================================
TEST (CustomLNF, FontsAreRobotoCondensedAtTheirHeights)
{
    const CustomLNF lnf;

    struct Case
    {
        const juce::Font* font;
        juce::Typeface::Ptr typeface;
        float height;
        const char* style;
    };

    // Expected heights are 12 for main and title text, 11 for both list fonts and 13 for tabs;
    // bold typefaces back the title and selected-list fonts.
    const Case cases[] = { { &lnf.mainFont, lnf.regularTypeface, 12.0f, "Regular" },
                           { &lnf.titleFont, lnf.boldTypeface, 12.0f, "Bold" },
                           { &lnf.listFont, lnf.regularTypeface, 11.0f, "Regular" },
                           { &lnf.listSelectedFont, lnf.boldTypeface, 11.0f, "Bold" },
                           { &lnf.tabFont, lnf.regularTypeface, 13.0f, "Regular" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style + juce::String (" ") + juce::String (c.height));
        EXPECT_FLOAT_EQ (c.font->getHeight(), c.height);
        EXPECT_EQ (c.font->getTypefacePtr(), c.typeface);
        // Every font checked must come from one family, with the style name given in its case.
        EXPECT_EQ (c.typeface->getName(), "Roboto Condensed");
        EXPECT_EQ (c.typeface->getStyle(), c.style);
    }

    // Four more typefaces are loaded but not used by any font checked here; each must still exist
    // with its own style name.
    const std::pair<juce::Typeface::Ptr, const char*> spares[] = { { lnf.italicTypeface, "Italic" },
                                                                   { lnf.boldItalicTypeface, "Bold Italic" },
                                                                   { lnf.lightTypeface, "Light" },
                                                                   { lnf.lightItalicTypeface, "Light Italic" } };

    for (const auto& [typeface, style] : spares)
    {
        ASSERT_NE (typeface, nullptr) << style;
        EXPECT_EQ (typeface->getStyle(), style);
    }
}

TEST (CustomLNF, SetsNoColourIdentifier)
{
    // A stock LookAndFeel_V4 gives the reference colours. findColour on a component with no
    // colours of its own falls back to its look-and-feel, so equality means CustomLNF sets none of
    // these.
    const juce::LookAndFeel_V4 plain;

    const int ids[] = { juce::Slider::thumbColourId,
                        juce::Slider::rotarySliderFillColourId,
                        juce::TextButton::buttonColourId,
                        juce::TextButton::textColourOffId,
                        juce::ToggleButton::tickColourId,
                        juce::Label::textColourId,
                        juce::ListBox::backgroundColourId,
                        juce::TextEditor::backgroundColourId,
                        juce::ComboBox::backgroundColourId,
                        juce::PopupMenu::backgroundColourId,
                        juce::TooltipWindow::backgroundColourId,
                        juce::ResizableWindow::backgroundColourId };

    Styled<juce::Component> styled;

    for (const auto id : ids)
    {
        // The hex id in the trace tells which identifier failed.
        SCOPED_TRACE (juce::String::toHexString (id));
        EXPECT_EQ (styled.component.findColour (id), plain.findColour (id));
    }
}

TEST (CustomLNF, InstancesAreIndependent)
{
    CustomListBoxComponent shrinking;
    const CustomLNF other;

    // One item far wider than a 40-pixel frame forces the list box's font to shrink on paint.
    shrinking.populateListBox ({ "A choice far wider than its row" });
    shrinking.setBounds (0, 0, 40, 20);
    paint (shrinking);

    // Only the list box's own CustomLNF changed. The frame's and an unrelated instance stay at 11,
    // so each instance has its own fonts.
    EXPECT_LT (shrinking.getListBox()->lnf.listFont.getHeight(), 11.0f);
    EXPECT_FLOAT_EQ (shrinking.lnf.listFont.getHeight(), 11.0f);
    EXPECT_FLOAT_EQ (other.listFont.getHeight(), 11.0f);
    EXPECT_FLOAT_EQ (other.listSelectedFont.getHeight(), 11.0f);
}

//==============================================================================
TEST (CustomLNF, ButtonTextStartsAtItsComputedCorner)
{
    CustomLNF lnf;

    // A text 40 pixels wide in mainFont: the prefixes of one sentence are measured until one fits.
    const juce::String sentence ("Send every parameter to the synthesizer now");
    juce::String text;

    // Prefixes grow one character at a time and trailing spaces are trimmed. The loop stops at the
    // first whose rounded-up width is exactly 40, which puts the expected start at (100 − 40) / 2
    // = 30.
    for (auto length = 1; length <= sentence.length() && text.isEmpty(); ++length)
        if ((int) std::ceil (lnf.mainFont.getStringWidthFloat (sentence.substring (0, length).trimEnd())) == 40)
            text = sentence.substring (0, length).trimEnd();

    ASSERT_TRUE (text.isNotEmpty()) << "no prefix is 40 pixels wide";

    struct Case
    {
        juce::String text;
        int expectedX;
    };

    const auto longText = juce::String ("A caption much wider than its hundred-pixel button");
    // The long caption is wider than 100, so (100 − longWidth) / 2 is negative. Integer division
    // rounds it toward zero, and the drawn text must match that exactly.
    const auto longWidth = (int) std::ceil (lnf.mainFont.getStringWidthFloat (longText));

    const Case cases[] = { { text, 30 },
                           // Too wide: the start moves left of the button and the end is cut with an ellipsis.
                           { longText, (100 - longWidth) / 2 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::TextButton button (c.text);
        button.setBounds (0, 0, 100, 20);

        // Button text only, with no background, drawn into a 100 × 20 image.
        const auto drawn = paintWith (100, 20, [&] (juce::Graphics& g) { lnf.drawButtonText (g, button, false, false); });
        const auto expected = paintWith (100, 20, [&] (juce::Graphics& g)
        {
            g.setFont (lnf.mainFont);
            g.setColour (button.findColour (juce::TextButton::textColourOffId));
            // The reference text starts at the computed x, 5 pixels down, in a 100-wide box from
            // there. It is top-left justified with an ellipsis, in the button's off text colour.
            g.drawText (c.text, c.expectedX, 5, 100, 20, juce::Justification::topLeft, true);
        });

        EXPECT_TRUE (sameImage (drawn, expected));
    }

    EXPECT_LT ((100 - longWidth) / 2, 0);
}

TEST (CustomLNF, ButtonTextFadesWhenDisabledAndFollowsToggleColour)
{
    CustomLNF lnf;
    juce::TextButton button ("Receive");
    button.setBounds (0, 0, 100, 20);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::blue);

    // Finds the most opaque pixel of the drawn text: its colour is the text colour at full
    // strength, and its alpha shows any fading.
    const auto strongest = [&]
    {
        const auto image = paintWith (100, 20, [&] (juce::Graphics& g) { lnf.drawButtonText (g, button, false, false); });
        juce::Colour best;

        for (auto y = 0; y < 20; ++y)
            for (auto x = 0; x < 100; ++x)
                if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                    best = image.getPixelAt (x, y);

        return best;
    };

    EXPECT_TRUE (isNear (strongest(), juce::Colours::red));

    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (isNear (strongest(), juce::Colours::blue));

    button.setEnabled (false);
    // Disabled text is drawn at about half alpha: 128 within 4.
    EXPECT_NEAR (strongest().getAlpha(), 128, 4);
}

TEST (CustomLNF, SwitchTrackAndKnobs)
{
    // 36 x 20: track corners 10, knob 18 x 20 at x = 18 when on and x = 0 when off.
    struct Case
    {
        const char* name;
        bool on;
        bool held;
        juce::Colour left;      // centre of the off-end knob place
        juce::Colour right;     // centre of the on-end knob place
        juce::Colour between;   // top of the track between the two knob places
    };

    // Off: the knob sits at the left and the rest of the track is grey. On: the track left of the
    // knob takes the accent colour. Held while on, the left knob place is white as well; held
    // while off draws as plain off.
    const Case cases[] = { { "off", false, false, white, lightGrey, lightGrey },
                           { "on", true, false, accent, white, accent },
                           { "on and held", true, true, white, white, accent },
                           { "off and held", false, true, white, lightGrey, lightGrey } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Styled<juce::ToggleButton> toggle;
        toggle.component.setBounds (0, 0, 36, 20);
        toggle.component.setToggleState (c.on, juce::dontSendNotification);
        // A fresh toggle per case; setState puts it in the pressed state without a real mouse.
        toggle.component.setState (c.held ? juce::Button::buttonDown : juce::Button::buttonNormal);

        const auto image = paint (toggle.component);
        // Centres of the two knob places, (9, 10) and (27, 10), and a point near the top of the
        // track at x = 18, where the two places meet.
        EXPECT_TRUE (pixelIs (image, 9, 10, c.left));
        EXPECT_TRUE (pixelIs (image, 27, 10, c.right));
        EXPECT_TRUE (pixelIs (image, 18, 1, c.between));

        // Outside the rounded ends.
        EXPECT_TRUE (pixelIsClear (image, 0, 0));
        EXPECT_TRUE (pixelIsClear (image, 35, 19));
    }
}

TEST (CustomLNF, LabelsDrawInMainFontWhateverTheirOwnFont)
{
    const auto render = [] (juce::Font font)
    {
        // The label gets a very large or very small font of its own, which the style must ignore.
        Styled<juce::Label> label (juce::String(), "Detune");
        label.component.setFont (font);
        label.component.setColour (juce::Label::textColourId, white);
        label.component.setBounds (0, 0, 60, 20);
        return paint (label.component);
    };

    const auto big = render (juce::Font (30.0f));
    const auto small = render (juce::Font (6.0f));
    EXPECT_TRUE (sameImage (big, small));

    CustomLNF lnf;
    const juce::Label stock;
    // The reference uses the stock label's border, justification, one line and minimum horizontal
    // scale. The styled label must match it once its own font is ignored.
    const auto expected = paintWith (60, 20, [&] (juce::Graphics& g)
    {
        g.setColour (white);
        g.setFont (lnf.mainFont);
        g.drawFittedText ("Detune", stock.getBorderSize().subtractedFrom (juce::Rectangle<int> (0, 0, 60, 20)),
                          stock.getJustificationType(), 1, stock.getMinimumHorizontalScale());
    });

    EXPECT_TRUE (sameImage (big, expected));
}

TEST (CustomLNF, AShortenedTextKeepsItsEndWhole)
{
    Styled<juce::Label> label;
    const auto& font = label.lnf.mainFont;
    constexpr float width = 110.0f;     // the preset box's text area
    const juce::String mark (" *");
    const juce::String name ("Warm Strings Ensemble With Long Name");
    // Widths are measured on trimmed text, so spaces at either end don't count.
    const auto widthOf = [&font] (const juce::String& text) { return font.getStringWidthFloat (text.trim()); };

    // Wider than the area, yet whole once squashed to JUCE's default 0.7.
    const juce::String squashed ("Warm Strings Ensemble With *");
    // This text is wider than 110, but narrower than 110 at 0.7 of its width.
    ASSERT_GT (widthOf (squashed), width);
    ASSERT_LT (widthOf (squashed) * 0.7f, width);

    // Each of these must come back unchanged: it fits, fits once squashed, lacks the end to keep,
    // has an empty end, or is only the end.
    const struct
    {
        const char* what;
        juce::String text, keptEnd;
        float minimumScale;
    } whole[] = {
        { "a short text",                    "Lead *",     mark, 0.0f },
        { "a text that fits squashed",       squashed,     mark, 0.0f },
        { "a text without the end",          name,         mark, 0.0f },
        { "nothing to keep",                 name + mark,  {},   0.0f },
        { "the end alone",                   mark,         mark, 0.0f },
    };

    for (const auto& c : whole)
    {
        SCOPED_TRACE (c.what);
        // A minimumScale of 0 must act as the default 0.7, which the second loop assumes too.
        EXPECT_EQ (CustomLNF::fitKeepingEnd (font, c.text, c.keptEnd, width, c.minimumScale), c.text);
    }

    // These cases include a text where the end appears twice, a text of 1 << 20 = 1,048,576
    // characters, and, at scale 1.0, the squashed text that no longer fits.
    const struct
    {
        const char* what;
        juce::String text;
        float minimumScale;
    } shortened[] = {
        { "a long name",                         name + mark,                                         0.0f },
        { "a name that ends like the end",       name + mark + mark,                                  0.0f },
        { "a name of over a hundred characters", juce::String::repeatedString (name + ", ", 4) + mark, 0.0f },
        { "a name of a mebibyte",                juce::String::repeatedString ("x", 1 << 20) + mark,  0.0f },
        { "a label that is never squashed",      squashed,                                            1.0f },
    };

    for (const auto& c : shortened)
    {
        SCOPED_TRACE (c.what);
        // The scale used for width checks is the case's own, or 0.7 when it is 0.
        const auto scale = c.minimumScale > 0.0f ? c.minimumScale : 0.7f;
        const auto fitted = CustomLNF::fitKeepingEnd (font, c.text, mark, width, c.minimumScale);

        // The longest start of the text that fits, then the dots and the end, whole.
        ASSERT_TRUE (fitted.endsWith ("..." + mark)) << fitted;
        // Removing the three dots and the end leaves the kept start.
        const auto start = fitted.dropLastCharacters (3 + mark.length());
        EXPECT_TRUE (start.isNotEmpty());
        EXPECT_TRUE (c.text.startsWith (start)) << fitted;
        EXPECT_LT (widthOf (fitted) * scale, width) << fitted;
        // Adding one more character of the original must no longer fit, so the start is the
        // longest that does.
        EXPECT_GE (widthOf (c.text.substring (0, start.length() + 1) + "..." + mark) * scale, width) << fitted;

        // The label draws exactly that text.
        label.component.setBounds (0, 0, (int) width + 10, 18);
        label.component.setMinimumHorizontalScale (c.minimumScale);
        label.component.setColour (juce::Label::textColourId, white);
        label.component.setText (c.text, juce::dontSendNotification);
        // Drawing the original text through drawLabelKeepingEnd must give the same image as a
        // normal paint of the label holding the fitted text.
        const auto keepingEnd = paintWith (label.component.getWidth(), 18, [&] (juce::Graphics& g) { label.lnf.drawLabelKeepingEnd (g, label.component, mark); });
        label.component.setText (fitted, juce::dontSendNotification);
        EXPECT_TRUE (sameImage (keepingEnd, paint (label.component)));
    }
}

TEST (CustomLNF, TextEditorsShowNoBackgroundOrBorder)
{
    Styled<juce::TextEditor> editor;
    editor.component.setBounds (0, 0, 40, 20);

    // An empty styled editor must paint nothing at all.
    const auto empty = paint (editor.component);
    EXPECT_EQ (countPixels (empty, empty.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 0; }), 0);

    // The stock look fills and frames the same editor.
    juce::TextEditor stock;
    stock.setBounds (0, 0, 40, 20);
    const auto stockImage = paint (stock);
    // The stock look does paint the centre, so the empty result above comes from CustomLNF.
    EXPECT_GT (stockImage.getPixelAt (20, 10).getAlpha(), 0);

    editor.component.setText ("42");
    const auto withText = paint (editor.component);
    // With text, only the glyphs appear; the corners stay clear.
    EXPECT_GT (countPixels (withText, withText.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 0; }), 0);
    EXPECT_TRUE (pixelIsClear (withText, 0, 0));
    EXPECT_TRUE (pixelIsClear (withText, 39, 19));
}

TEST (CustomLNF, ComboBoxTextUsesMainFontInItsFixedArea)
{
    Styled<juce::ComboBox> combo;
    combo.component.addItem ("Port 1", 1);
    combo.component.setBounds (0, 0, 150, 20);

    juce::Label* label = nullptr;

    // Finds the combo box's Label child; if there were several, the last one would be kept.
    for (auto* child : combo.component.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            label = l;

    ASSERT_NE (label, nullptr);
    // On a 150 × 20 combo box the text area is fixed at (1, 1), 120 × 18, in 12-pixel regular
    // type.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (1, 1, 120, 18));
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 12.0f);
    EXPECT_EQ (label->getFont().getTypefacePtr(), combo.lnf.regularTypeface);
    EXPECT_FLOAT_EQ (combo.lnf.getComboBoxFont (combo.component).getHeight(), 12.0f);
}

//==============================================================================
class KnobDrawing : public ::testing::Test
{
protected:
    // Builds a stock rotary slider over 0 to 1023 in steps of 1 and sets the value without
    // notification. It paints the slider under the fixture's lnf and detaches before the slider
    // leaves scope.
    juce::Image paintKnob (double value, int size = 80, bool enabled = true)
    {
        juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        knob.setRange (0.0, 1023.0, 1.0);
        knob.setValue (value, juce::dontSendNotification);
        knob.setEnabled (enabled);
        knob.setLookAndFeel (&lnf);
        knob.setBounds (0, 0, size, size);
        auto image = paint (knob);
        knob.setLookAndFeel (nullptr);
        return image;
    }

    /** A point the given fraction along the pointer of an 80-pixel knob: from the middle of the
        track's bounds (its top at 4, its ends at 40 + 36 cos 0.2 pi) to the arc, half a line lower.
    */
    static juce::Point<int> alongPointer (float angle, float fraction)
    {
        // The arc ends sit 36 × 0.809 ≈ 29.12 below the centre, so from.y = (4 + 40 + 29.12) / 2 ≈
        // 36.56. For angle 2π, to = (40, 8), and fraction 0.6 gives y ≈ 36.56 − 0.6 × 28.56 ≈
        // 19.4, truncated to (40, 19).
        const juce::Point<float> from (40.0f, (4.0f + 40.0f + 36.0f * 0.809017f) * 0.5f);
        const juce::Point<float> to (40.0f + 36.0f * std::sin (angle), 40.0f - 36.0f * std::cos (angle) + 4.0f);
        const auto p = from + (to - from) * fraction;
        return { (int) p.x, (int) p.y };
    }

    static constexpr float pi = juce::MathConstants<float>::pi;

    CustomLNF lnf;
};

TEST_F (KnobDrawing, TrackArcAndPointerAtMinimumMiddleAndMaximum)
{
    // 80 x 80: radius 40, line width 8, arc radius 36. Track centre bounds sit above the centre.
    struct Case
    {
        const char* name;
        double value;
        float pointerAngle;
        juce::Colour leftOfTop;     // on the arc at 9 o'clock
        juce::Colour rightOfTop;    // on the arc at 3 o'clock
    };

    // The pointer angle runs from 1.2π at 0 to 2.8π at 1023. 511.5 is half the range, so 1.2π +
    // 0.5 × 1.6π = 2π, straight up. The value arc covers 9 o'clock (1.5π) from the middle on, and
    // 3 o'clock (2.5π) only at the maximum.
    const Case cases[] = { { "minimum", 0.0, 1.2f * pi, lightGrey, lightGrey },
                           { "middle", 511.5, 2.0f * pi, accent, lightGrey },
                           { "maximum", 1023.0, 2.8f * pi, accent, accent } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = paintKnob (c.value);

        const auto left = pointOnArc (40.0f, 40.0f, 36.0f, 1.5f * pi);
        const auto right = pointOnArc (40.0f, 40.0f, 36.0f, 2.5f * pi);
        EXPECT_TRUE (pixelIs (image, left.x, left.y, c.leftOfTop));
        EXPECT_TRUE (pixelIs (image, right.x, right.y, c.rightOfTop));

        // The pointer is sampled 60 percent of the way along, away from both of its ends.
        const auto pointer = alongPointer (c.pointerAngle, 0.6f);
        EXPECT_TRUE (pixelIs (image, pointer.x, pointer.y, accent));

        // Nothing inside the arc but the pointer, and nothing in the open bottom.
        EXPECT_TRUE (pixelIsClear (image, 40, 78));
    }
}

TEST_F (KnobDrawing, DisabledKnobHasNoValueArc)
{
    // Disabled at the maximum, the arc stays grey where an enabled knob would show accent.
    const auto image = paintKnob (1023.0, 80, false);

    const auto left = pointOnArc (40.0f, 40.0f, 36.0f, 1.5f * pi);
    const auto top = pointOnArc (40.0f, 40.0f, 36.0f, 2.0f * pi);
    EXPECT_TRUE (pixelIs (image, left.x, left.y, lightGrey));
    EXPECT_TRUE (pixelIs (image, top.x, top.y, lightGrey));

    // The pointer still shows, towards the lower right.
    const auto pointer = alongPointer (2.8f * pi, 0.6f);
    EXPECT_TRUE (pixelIs (image, pointer.x, pointer.y, accent));
}

TEST_F (KnobDrawing, LineWidthFollowsTheSizeUpToEightPixels)
{
    struct Case
    {
        int size;
        float arcRadius;
        float lineWidth;
    };

    // 36: radius 18, line 3.6, arc radius 16.2; 80 and larger: line 8.
    const Case cases[] = { { 36, 16.2f, 3.6f }, { 80, 36.0f, 8.0f }, { 120, 56.0f, 8.0f } };

    // Line width is a fifth of the radius, capped at 8: 18 × 0.2 = 3.6, 40 × 0.2 = 8, 60 × 0.2 =
    // 12, capped to 8. Arc radius is the radius less half the line: 18 − 1.8 = 16.2, 40 − 4 = 36,
    // 60 − 4 = 56.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size);
        const auto image = paintKnob (0.0, c.size);
        const auto centre = (float) c.size * 0.5f;

        const auto onTrack = pointOnArc (centre, centre, c.arcRadius, 1.5f * pi);
        // The second point lies 1.5 pixels in from the track's inner edge at 9 o'clock, where
        // nothing may be drawn.
        const auto outside = pointOnArc (centre, centre, c.arcRadius - c.lineWidth * 0.5f - 1.5f, 1.5f * pi);
        EXPECT_TRUE (pixelIs (image, onTrack.x, onTrack.y, lightGrey));
        EXPECT_TRUE (pixelIsClear (image, outside.x, outside.y));
    }
}

//==============================================================================
TEST (CustomLNF, TooltipFlipsOnlyAtTheRightAndBottomEdges)
{
    CustomLNF lnf;
    const juce::String tip ("Send all");
    // Tooltip size is the text width in a 12-pixel default font, rounded up, plus 10, with a fixed
    // height of 32.
    const auto w = (int) std::ceil (juce::Font (12.0f).getStringWidthFloat (tip)) + 10;
    const auto h = 32;
    const juce::Rectangle<int> parent (0, 0, 400, 300);

    struct Case
    {
        const char* name;
        juce::Point<int> mouse;
        juce::Point<int> expected;
    };

    // A flip happens only when mouse.x + w exceeds 400 or mouse.y + h exceeds 300. At 401 − w the
    // box would end at 401, so it moves left by w to 401 − 2w. At y = 290 it would end at 322, so
    // it moves up to 258. Negative positions are kept, not clamped.
    const Case cases[] = { { "inside", { 100, 100 }, { 100, 100 } },
                           { "touching the right edge", { 400 - w, 100 }, { 400 - w, 100 } },
                           { "crossing the right edge", { 401 - w, 100 }, { 401 - 2 * w, 100 } },
                           { "crossing the bottom edge", { 100, 290 }, { 100, 290 - h } },
                           { "crossing both", { 395, 295 }, { 395 - w, 295 - h } },
                           { "near the top left", { 0, 0 }, { 0, 0 } },
                           { "beyond the top left", { -20, -20 }, { -20, -20 } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (lnf.getTooltipBounds (tip, c.mouse, parent), juce::Rectangle<int> (c.expected.x, c.expected.y, w, h));
    }
}

TEST (CustomLNF, TooltipDrawsWhiteOnBlackInTheContextsFont)
{
    CustomLNF lnf;
    const juce::String tip ("Sends every parameter to the synthesizer");

    const auto drawn = paintWith (120, 32, [&] (juce::Graphics& g) { lnf.drawTooltip (g, tip, 120, 32); });
    // The bottom-right pixel must be exactly black (tolerance 0), so the background covers the
    // whole area.
    EXPECT_TRUE (pixelIs (drawn, 119, 31, black, 0));
    // More than 20 bright pixels in the top 16 rows show white text is drawn there.
    EXPECT_GT (countPixels (drawn, { 0, 0, 120, 16 }, [] (juce::Colour c) { return c.getBrightness() > 0.9f; }), 20);

    // Not measured again and not re-fitted: the context's own font, shortened with an ellipsis.
    const auto inFont = [&] (juce::Font font)
    {
        return paintWith (120, 32, [&] (juce::Graphics& g)
        {
            g.fillAll (black);
            g.setColour (white);
            g.setFont (font);
            g.drawText (tip, 0, 0, 120, 32, juce::Justification (0), true);
        });
    };

    // A fresh Graphics starts with a default juce::Font. Matching that image, and not the 12-pixel
    // one, shows drawTooltip uses whatever font the context holds.
    EXPECT_TRUE (sameImage (drawn, inFont (juce::Font())));
    EXPECT_FALSE (sameImage (drawn, inFont (juce::Font (12.0f))));
}

//==============================================================================
class TabDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* const titles[] = { "OSC PITCH", "BYPASS & BYPASS \n OFF", "LFO & WHELL \n CUTOFF", "FILTER" };

        tabs.setLookAndFeel (&lnf);

        // Each tab takes its colour from lnf.tabColours and a page the fixture owns; false means
        // the tabbed component won't delete it, and i is the insertion index.
        for (int i = 0; i < 4; ++i)
            tabs.addTab (titles[i], lnf.tabColours[(size_t) i], &pages[(size_t) i], false, i);

        // With no outline or indent and a 30-pixel bar, tab and page positions come out in round
        // numbers in the 130 × 600 area.
        tabs.setOutline (0);
        tabs.setIndent (0);
        tabs.setTabBarDepth (30);
        tabs.setBounds (0, 0, 130, 600);
    }

    void TearDown() override { tabs.setLookAndFeel (nullptr); }

    CustomLNF lnf;
    // pages is declared before tabs, so tabs is destroyed first and never refers to a destroyed
    // page.
    std::array<juce::Component, 4> pages;
    CustomTabbedComponent tabs;
};

TEST_F (TabDrawing, TabsFillTheirStripAndPagesSitRightOfTheBar)
{
    // Squeezed from their best length of 200 into the 600-pixel bar, 150 apart (JUCE overlaps them by one).
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        const auto bounds = tabs.getTabbedButtonBar().getTabButton (i)->getBounds();
        // 600 / 4 = 150 puts each tab at y = 150 × i, 30 wide. A height of at least 149 allows for
        // the one-pixel overlap.
        EXPECT_EQ (bounds.getPosition(), juce::Point<int> (0, 150 * i));
        EXPECT_EQ (bounds.getWidth(), 30);
        EXPECT_GE (bounds.getHeight(), 149);
    }

    // The page fills the 100 × 600 area to the right of the 30-pixel bar.
    EXPECT_EQ (pages[0].getBounds(), juce::Rectangle<int> (30, 0, 100, 600));

    const auto image = paint (tabs);
    // The front tab is drawn in accent and the others in light grey, sampled at x = 22 near the
    // top and bottom of their strips.
    EXPECT_TRUE (pixelIs (image, 22, 3, accent));           // the front tab
    EXPECT_TRUE (pixelIs (image, 22, 153, lightGrey));      // the others
    EXPECT_TRUE (pixelIs (image, 22, 597, lightGrey));
    EXPECT_TRUE (pixelIsClear (image, 27, 3));              // 25 to 30: nothing drawn
    EXPECT_TRUE (pixelIsClear (image, 80, 300));            // the page area shows what lies behind

    // Making tab 2 current moves the accent colour to its strip, y 300 to 450.
    tabs.setCurrentTabIndex (2, false);
    const auto second = paint (tabs);
    EXPECT_TRUE (pixelIs (second, 22, 3, lightGrey));
    EXPECT_TRUE (pixelIs (second, 22, 303, accent));
}

TEST_F (TabDrawing, CaptionIsRotatedToReadUpwardsAtTheTopOfTheStrip)
{
    const auto image = paint (tabs);

    // Front caption in white, the others in black, each standing on end near the strip's left edge.
    const auto front = boundsOfColour (image, white, { 0, 0, 25, 150 });
    // Ink bounds are found per strip: white in the front tab, black in the last. The last is
    // shifted up by 450 so both are checked against the same limits.
    const auto back = boundsOfColour (image, black, { 0, 450, 25, 150 });

    for (const auto& ink : { front, back.translated (0, -450) })
    {
        ASSERT_FALSE (ink.isEmpty());
        // Rotated text is more than twice as tall as it is wide, ends by x = 17, and is centred
        // within 6 pixels of the strip's middle at 75.
        EXPECT_GT (ink.getHeight(), 2 * ink.getWidth());
        EXPECT_LE (ink.getRight(), 17);
        EXPECT_NEAR (ink.getCentreY(), 75, 6);
    }

    // A caption with a line break gives two lines, side by side once rotated.
    const auto twoLines = boundsOfColour (image, black, { 0, 150, 30, 150 });
    // The second tab's caption has a line break, so its ink is over 8 pixels wider than the
    // single-line front caption.
    EXPECT_GT (twoLines.getWidth(), front.getWidth() + 8);
}

TEST_F (TabDrawing, PlainTabbedComponentWouldFillThePageArea)
{
    // A stock TabbedComponent under the same lnf, for contrast with the page area the custom one
    // leaves clear.
    juce::TabbedComponent plain (juce::TabbedButtonBar::TabsAtLeft);
    juce::Component page;
    plain.setLookAndFeel (&lnf);
    plain.addTab ("OSC", accent, &page, false);
    plain.setTabBarDepth (30);
    plain.setBounds (0, 0, 130, 600);

    // The stock component paints at (80, 300) in the page area, a point CustomTabbedComponent
    // leaves clear.
    EXPECT_GT (paint (plain).getPixelAt (80, 300).getAlpha(), 0);
    plain.setLookAndFeel (nullptr);
}
