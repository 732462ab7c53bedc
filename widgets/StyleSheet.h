#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The system's look-and-feel: Roboto Condensed typefaces from the embedded fonts, five fonts and
    the palette as plain members, and the drawing of every stock control in the editor. Every
    typeface it gives draws a character it lacks with the glyph of an installed typeface that has
    it (see TypefaceFallback).

    No JUCE colour identifier is set: findColour keeps LookAndFeel_V4's defaults, and the palette
    reaches the screen only through code that reads the members by name.
*/
class CustomLNF : public juce::LookAndFeel_V4
{
public:
    CustomLNF();

    /** Makes the look-and-feel the default (nullptr: JUCE's own). The typefaces that JUCE keeps
        for its fonts are then found anew through its getTypefaceForFont: JUCE's dialogs and alert
        windows draw in typefaces that fill in what they lack.
    */
    static void setDefault (CustomLNF*);

    /** The platform's typeface for a font, as JUCE finds it, drawing each character it lacks from
        another installed typeface, as the embedded typefaces do; where the platform has no
        typeface at all, the embedded typeface of the nearest style.
    */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;

    /** Draws a label as drawLabel does, except that a one-line text too wide for the label keeps
        keptEnd whole at its end: the text before it is shortened instead (see fitKeepingEnd).
    */
    void drawLabelKeepingEnd (juce::Graphics&, juce::Label&, const juce::String& keptEnd);

    /** What drawFittedText is to draw on one line of this width so that it shows keptEnd whole:
        the text itself when drawFittedText shows it whole, squashed no further than
        minimumHorizontalScale (0 for JUCE's default); otherwise the longest start of the text
        before keptEnd that fits with "..." and keptEnd after it. A text that does not end with
        keptEnd, or an empty keptEnd, leaves the text as it is.
    */
    static juce::String fitKeepingEnd (const juce::Font&, const juce::String& text, const juce::String& keptEnd,
                                       float width, float minimumHorizontalScale);

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int w, int h) override;

    /** Lays out a tab caption: trimmed, centred at the top, wrapped at length pixels. */
    void createTabTextLayout (const juce::TabBarButton& button, float length, float depth,
                              juce::Colour colour, juce::TextLayout& textLayout);

    //==============================================================================
    juce::Typeface::Ptr regularTypeface;
    juce::Typeface::Ptr boldTypeface;
    juce::Typeface::Ptr italicTypeface;
    juce::Typeface::Ptr boldItalicTypeface;
    juce::Typeface::Ptr lightTypeface;
    juce::Typeface::Ptr lightItalicTypeface;

    juce::Font mainFont;
    juce::Font titleFont;
    juce::Font listFont;
    juce::Font listSelectedFont;
    juce::Font tabFont;

    juce::Colour padBackgroundColour;
    juce::Colour padOutlineColour;
    juce::Colour envelopeLineColour;
    juce::Colour accentColour;
    juce::Colour panelBackgroundColour;
    juce::Colour panelOutlineColour;
    juce::Colour textEditorTextColour;
    juce::Colour titleTextColour;
    juce::Colour listSelectedTextColour;
    juce::Colour listBackgroundColour;
    juce::Colour listPanelColour;
    juce::Colour tabTextColour;
    juce::Colour frontTabTextColour;
    juce::Colour unlinkedColour;
    juce::Colour linkedColour;
    std::array<juce::Colour, 4> tabColours;
    juce::Colour toggleOffColour;
    juce::Colour toggleOnColour;
    juce::Colour toggleKnobColour;
    juce::Colour rotaryPointerColour;
    juce::Colour rotaryValueColour;
    juce::Colour rotaryTrackColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLNF)
};

//==============================================================================
/** The knob drawing that CustomLNF and BipolarSlider share: a track arc, an optional value arc and
    a pointer from the middle of the track to its end angle. Angles run clockwise from 12 o'clock.
*/
struct KnobPainter
{
    KnobPainter (int x, int y, int width, int height, float rotaryStartAngle, float rotaryEndAngle);

    void drawTrack (juce::Graphics&, juce::Colour) const;
    void drawArc (juce::Graphics&, float fromAngle, float toAngle, juce::Colour) const;
    void drawPointer (juce::Graphics&, float angle, juce::Colour) const;

    float cx, cy, radius, lineW, arcRadius;
    juce::Path track;
};
