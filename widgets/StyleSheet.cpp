#include "widgets/StyleSheet.h"

#include "BinaryData.h"
#include "widgets/TypefaceFallback.h"

namespace
{
    /** The typefaces of the look-and-feel objects, made once and shared: an editor holds dozens of
        objects, and reading a font anew for each made opening an editor slow. Each draws the
        characters its font lacks from an installed typeface. Released when JUCE shuts down.
    */
    class SharedTypefaces final : public juce::DeletedAtShutdown
    {
    public:
        ~SharedTypefaces() override { clearSingletonInstance(); }

        /** The typeface kept under the key; made by make, which gives it its fallback, the first time. */
        template <typename Make>
        juce::Typeface::Ptr get (const juce::String& key, Make&& make)
        {
            const juce::ScopedLock sl (lock);

            if (const auto found = typefaces.find (key); found != typefaces.end())
                return found->second;

            return typefaces.emplace (key, make()).first->second;
        }

        JUCE_DECLARE_SINGLETON (SharedTypefaces, false)

    private:
        juce::CriticalSection lock;
        std::map<juce::String, juce::Typeface::Ptr> typefaces;
    };

    JUCE_IMPLEMENT_SINGLETON (SharedTypefaces)

    juce::Typeface::Ptr embeddedTypeface (const char* data, int size)
    {
        return SharedTypefaces::getInstance()->get ("embedded " + juce::String::toHexString ((juce::pointer_sized_int) data), [&]
        {
            return TypefaceFallback::withFallback (data, (size_t) size);
        });
    }

    juce::Font fontFrom (const juce::Typeface::Ptr& typeface, float height)
    {
        return juce::Font (typeface).withHeight (height);
    }

    /** The system's own text fields (the envelope value boxes) show only their text. JUCE's own
        dialogs, its file chooser where the platform offers none and its alert windows, keep JUCE's
        background and frame: without them their fields cannot be found.
    */
    bool isInJuceDialog (const juce::Component& component)
    {
        return component.findParentComponentOfClass<juce::FileChooserDialogBox>() != nullptr
            || component.findParentComponentOfClass<juce::AlertWindow>() != nullptr;
    }
} // namespace

//==============================================================================
CustomLNF::CustomLNF()
    : regularTypeface (embeddedTypeface (BinaryData::RobotoCondensedRegular_ttf, BinaryData::RobotoCondensedRegular_ttfSize))
    , boldTypeface (embeddedTypeface (BinaryData::RobotoCondensedBold_ttf, BinaryData::RobotoCondensedBold_ttfSize))
    , italicTypeface (embeddedTypeface (BinaryData::RobotoCondensedItalic_ttf, BinaryData::RobotoCondensedItalic_ttfSize))
    , boldItalicTypeface (embeddedTypeface (BinaryData::RobotoCondensedBoldItalic_ttf, BinaryData::RobotoCondensedBoldItalic_ttfSize))
    , lightTypeface (embeddedTypeface (BinaryData::RobotoCondensedLight_ttf, BinaryData::RobotoCondensedLight_ttfSize))
    , lightItalicTypeface (embeddedTypeface (BinaryData::RobotoCondensedLightItalic_ttf, BinaryData::RobotoCondensedLightItalic_ttfSize))
    , mainFont (fontFrom (regularTypeface, 12.0f))
    , titleFont (fontFrom (boldTypeface, 12.0f))
    , listFont (fontFrom (regularTypeface, 11.0f))
    , listSelectedFont (fontFrom (boldTypeface, 11.0f))
    , tabFont (fontFrom (regularTypeface, 13.0f))
    , padBackgroundColour (0x00000000)
    , padOutlineColour (0xffffffff)
    , envelopeLineColour (0xffffffff)
    , accentColour (0xffeb460a)
    , panelBackgroundColour (0x00000000)
    , panelOutlineColour (0xffeb460a)
    , textEditorTextColour (0xffffffff)
    , titleTextColour (0xffffffff)
    , listSelectedTextColour (0xffeb460a)
    , listBackgroundColour (0x00000000)
    , listPanelColour (0xffffffff)
    , tabTextColour (0xff000000)
    , frontTabTextColour (0xffffffff)
    , unlinkedColour (0xffff1423)
    , linkedColour (0xff7df00a)
    , tabColours { juce::Colour (0xffeb460a), juce::Colour (0xffeb460a), juce::Colour (0xffeb460a), juce::Colour (0xffeb460a) }
    , toggleOffColour (0xffd3d3d3)
    , toggleOnColour (0xffeb460a)
    , toggleKnobColour (0xffffffff)
    , rotaryPointerColour (0xffeb460a)
    , rotaryValueColour (0xffeb460a)
    , rotaryTrackColour (0xffd3d3d3)
{
}

void CustomLNF::setDefault (CustomLNF* lnf)
{
    juce::LookAndFeel::setDefaultLookAndFeel (lnf);

    if (lnf == nullptr)
        return;

    // JUCE keeps the typeface it found for each font, through whichever look was the default
    // then, and the one of its default font apart. Where JUCE's own look found those of its
    // default fonts, as before the first editor opened, all are found anew, and those fonts at
    // once: found through a look of ours, they are kept even once it has gone, so that opening
    // another editor reads no font file again.
    const auto defaultFontsAreOurs = []
    {
        const auto sans = juce::Font::getDefaultSansSerifFontName();
        const juce::Font fonts[] = { juce::Font(), juce::Font (10.0f), juce::Font (sans, "Regular", 10.0f), juce::Font (sans, "Bold", 10.0f) };

        return std::all_of (std::begin (fonts), std::end (fonts), [] (const juce::Font& font)
        {
            return TypefaceFallback::isWithFallback (*font.getTypefacePtr());
        });
    };

    if (! defaultFontsAreOurs())
    {
        juce::Typeface::clearTypefaceCache();
        defaultFontsAreOurs();
    }
}

juce::Typeface::Ptr CustomLNF::getTypefaceForFont (const juce::Font& font)
{
    // Kept, so that finding them anew for each editor that opens reads no font file again.
    return SharedTypefaces::getInstance()->get ("platform " + font.getTypefaceName() + "/" + font.getTypefaceStyle(), [&]
    {
        // A platform without any typeface draws nothing: JUCE's fonts then take ours, in the
        // nearest style.
        if (juce::Font::findAllTypefaceNames().isEmpty())
        {
            const auto style = font.getTypefaceStyle();
            const auto bold = style.containsIgnoreCase ("Bold");
            const auto italic = style.containsIgnoreCase ("Italic") || style.containsIgnoreCase ("Oblique");

            if (style.containsIgnoreCase ("Light"))
                return italic ? lightItalicTypeface : lightTypeface;

            return bold ? (italic ? boldItalicTypeface : boldTypeface) : (italic ? italicTypeface : regularTypeface);
        }

        return TypefaceFallback::withFallback (LookAndFeel_V4::getTypefaceForFont (font));
    });
}

//==============================================================================
void CustomLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                      bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    LookAndFeel_V4::drawButtonBackground (g, button, backgroundColour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

juce::Font CustomLNF::getTextButtonFont (juce::TextButton&, int)
{
    return mainFont;
}

void CustomLNF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (mainFont);

    const auto colourId = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    g.setColour (button.findColour (colourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    // Placed from the top-left, not re-centred: a text wider than the button starts left of it.
    const auto text = button.getButtonText();
    const auto textWidth = (int) std::ceil (mainFont.getStringWidthFloat (text));
    const auto x = (button.getWidth() - textWidth) / 2;
    const auto y = (int) (((float) button.getHeight() - mainFont.getHeight()) * 0.5f + 1.5f);

    g.drawText (text, x, y, button.getWidth(), button.getHeight(), juce::Justification::topLeft, true);
}

void CustomLNF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();
    const auto on = button.getToggleState();
    const auto knobWidth = 0.9f * h;

    g.setColour (on ? toggleOnColour : toggleOffColour);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, h * 0.5f);

    g.setColour (toggleKnobColour);
    g.fillEllipse (on ? w - knobWidth : 0.0f, 0.0f, knobWidth, h);

    // While held, a second knob shows at the off end.
    if (button.getState() == juce::Button::buttonDown)
        g.fillEllipse (0.0f, 0.0f, knobWidth, h);
}

//==============================================================================
void CustomLNF::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (isInJuceDialog (editor))
        LookAndFeel_V4::fillTextEditorBackground (g, width, height, editor);
}

void CustomLNF::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (isInJuceDialog (editor))
        LookAndFeel_V4::drawTextEditorOutline (g, width, height, editor);
}

//==============================================================================
void CustomLNF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                   bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                   const juce::String& text, const juce::String& shortcutKeyText,
                                   const juce::Drawable* icon, const juce::Colour* textColour)
{
    using juce::PopupMenu;

    if (isSeparator)
    {
        LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                           text, shortcutKeyText, icon, textColour);
        return;
    }

    auto r = area.reduced (1);

    if (isHighlighted && isActive)
    {
        g.setColour (findColour (PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (PopupMenu::highlightedTextColourId));
    }
    else
    {
        const auto colour = textColour != nullptr ? *textColour : findColour (PopupMenu::textColourId);
        g.setColour (colour.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
    }

    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    // The menu font still sizes the icon area, the arrow and the shortcut text; only the item
    // text itself is drawn in mainFont.
    auto menuFont = getPopupMenuFont();
    const auto maxFontHeight = (float) r.getHeight() / 1.3f;

    if (menuFont.getHeight() > maxFontHeight)
        menuFont.setHeight (maxFontHeight);

    const auto iconArea = r.removeFromLeft (juce::roundToInt (maxFontHeight)).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        r.removeFromLeft (juce::roundToInt (maxFontHeight * 0.5f));
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5, 0), true));
    }

    if (hasSubMenu)
    {
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        const auto x = (float) r.removeFromRight ((int) arrowH).getX();
        const auto halfH = (float) r.getCentreY();

        juce::Path arrow;
        arrow.startNewSubPath (x, halfH - arrowH * 0.5f);
        arrow.lineTo (x + arrowH * 0.6f, halfH);
        arrow.lineTo (x, halfH + arrowH * 0.5f);
        g.strokePath (arrow, juce::PathStrokeType (2.0f));
    }

    r.removeFromRight (3);
    g.setFont (mainFont);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = menuFont;
        shortcutFont.setHeight (shortcutFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

//==============================================================================
void CustomLNF::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                              int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    LookAndFeel_V4::drawComboBox (g, width, height, isButtonDown, buttonX, buttonY, buttonW, buttonH, box);
}

juce::Font CustomLNF::getComboBoxFont (juce::ComboBox&)
{
    return mainFont;
}

void CustomLNF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (1, 1, box.getWidth() - 30, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

//==============================================================================
void CustomLNF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    drawLabelKeepingEnd (g, label, {});
}

void CustomLNF::drawLabelKeepingEnd (juce::Graphics& g, juce::Label& label, const juce::String& keptEnd)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;

        // Every label is drawn in mainFont, whatever font it was given.
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (mainFont);

        const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        const auto maxLines = juce::jmax (1, (int) ((float) textArea.getHeight() / mainFont.getHeight()));
        const auto minimumScale = label.getMinimumHorizontalScale();
        const auto text = maxLines == 1 ? fitKeepingEnd (mainFont, label.getText(), keptEnd, (float) textArea.getWidth(), minimumScale)
                                        : label.getText();

        g.drawFittedText (text, textArea, label.getJustificationType(), maxLines, minimumScale);

        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

juce::String CustomLNF::fitKeepingEnd (const juce::Font& font, const juce::String& text, const juce::String& keptEnd,
                                       float width, float minimumHorizontalScale)
{
    const auto length = text.length();

    if (keptEnd.isEmpty() || length <= keptEnd.length() || ! text.endsWith (keptEnd))
        return text;

    // As drawFittedText decides: a line is shown whole when squashing it far enough makes it fit.
    const auto scale = minimumHorizontalScale > 0.0f ? minimumHorizontalScale : juce::Font::getDefaultMinimumHorizontalScaleFactor();
    const auto fits = [&] (const juce::String& line) { return font.getStringWidthFloat (line.trim()) * scale < width; };

    const auto startLength = length - keptEnd.length();
    const auto start = [&] (int count) { return text.substring (0, count); };

    // The starts measured double in length until one is too wide, so that the cost follows what
    // fits, not the length of the text: a restored name can be very long.
    auto tooLong = 1;

    while (tooLong < startLength && fits (start (tooLong) + keptEnd))
        tooLong *= 2;

    if (tooLong >= startLength)
    {
        if (fits (text))
            return text;

        tooLong = startLength;
    }

    // The longest start below tooLong that fits with the ellipsis, which follows it as JUCE's does.
    const auto shortened = [&] (int count) { return start (count) + "..." + keptEnd; };
    auto fitting = 0;

    while (tooLong - fitting > 1)
    {
        const auto middle = fitting + (tooLong - fitting) / 2;

        if (fits (shortened (middle)))
            fitting = middle;
        else
            tooLong = middle;
    }

    return shortened (fitting);
}

//==============================================================================
void CustomLNF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                  float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const KnobPainter knob (x, y, width, height, rotaryStartAngle, rotaryEndAngle);
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    knob.drawTrack (g, rotaryTrackColour);

    if (slider.isEnabled())
        knob.drawArc (g, rotaryStartAngle, angle, rotaryValueColour);

    knob.drawPointer (g, angle, rotaryPointerColour);
}

//==============================================================================
juce::Rectangle<int> CustomLNF::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                  juce::Rectangle<int> parentArea)
{
    // Measured in the platform's default typeface, which is also what drawTooltip ends up using.
    const juce::Font font (12.0f);
    const auto w = (int) std::ceil (font.getStringWidthFloat (tipText)) + 10;
    const auto h = (int) (font.getHeight() + 20.0f);

    juce::Rectangle<int> bounds (screenPos.x, screenPos.y, w, h);

    if (parentArea.getRight() < screenPos.x + w)
        bounds.setX (screenPos.x - w);

    if (parentArea.getBottom() < screenPos.y + h)
        bounds.setY (screenPos.y - h);

    return bounds;
}

void CustomLNF::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (juce::Colour (0xff000000));
    g.fillRect (0, 0, width, height);

    g.setColour (juce::Colour (0xffffffff));
    g.drawText (text, 0, 0, width, height, juce::Justification (0), true);
}

//==============================================================================
int CustomLNF::getTabButtonBestWidth (juce::TabBarButton&, int)
{
    return 200;
}

void CustomLNF::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool, bool)
{
    // Fixed geometry for the tabs at the left of a 600-pixel bar, whatever the button's size.
    constexpr int stripWidth = 25;
    constexpr int stripLength = 150;

    const auto front = button.getToggleState();

    g.setColour (front ? button.getTabBackgroundColour() : toggleOffColour);
    g.fillRect (0, 0, stripWidth, stripLength);

    juce::TextLayout layout;
    createTabTextLayout (button, (float) stripLength, 0.0f, front ? frontTabTextColour : tabTextColour, layout);

    // (u, v) of the layout lands on (v, 150 - u): the caption reads from bottom to top.
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi)
                        .translated (0.0f, (float) stripLength));
    layout.draw (g, { 0.0f, 0.0f, (float) stripLength, (float) stripWidth });
}

void CustomLNF::drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int, int) {}

void CustomLNF::createTabTextLayout (const juce::TabBarButton& button, float length, float,
                                     juce::Colour colour, juce::TextLayout& textLayout)
{
    auto font = tabFont;
    font.setUnderline (button.hasKeyboardFocus (false));

    juce::AttributedString caption;
    caption.setJustification (juce::Justification::centredTop);
    caption.append (button.getButtonText().trim(), font, colour);

    textLayout.createLayout (caption, length);
}

//==============================================================================
KnobPainter::KnobPainter (int x, int y, int width, int height, float rotaryStartAngle, float rotaryEndAngle)
    : cx ((float) x + (float) width * 0.5f)
    , cy ((float) y + (float) height * 0.5f)
    , radius ((float) juce::jmin (width, height) * 0.5f)
    , lineW (juce::jmin (radius * 0.2f, 8.0f))
    , arcRadius (radius - lineW * 0.5f)
{
    track.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
}

void KnobPainter::drawTrack (juce::Graphics& g, juce::Colour colour) const
{
    g.setColour (colour);
    g.strokePath (track, { lineW, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
}

void KnobPainter::drawArc (juce::Graphics& g, float fromAngle, float toAngle, juce::Colour colour) const
{
    juce::Path arc;
    arc.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, fromAngle, toAngle, true);

    g.setColour (colour);
    g.strokePath (arc, { lineW, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
}

void KnobPainter::drawPointer (juce::Graphics& g, float angle, juce::Colour colour) const
{
    // The track is open at the bottom, so the middle of its bounds sits a little above the centre.
    const auto halfPi = juce::MathConstants<float>::halfPi;
    const juce::Point<float> tip (cx + arcRadius * std::cos (angle - halfPi),
                                  cy + arcRadius * std::sin (angle - halfPi) + lineW * 0.5f);

    g.setColour (colour);
    g.drawLine ({ track.getBounds().getCentre(), tip }, lineW);
}
