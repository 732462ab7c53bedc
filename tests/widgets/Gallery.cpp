// Renders every widget of the look-and-feel in its states to PNG files, one sheet per widget.
//   ZorvGallery <output folder>

#include "core/PluginProcessor.h"
#include "widgets/ColorEditor.h"
#include "widgets/CustomDocumentWindows.h"
#include "widgets/CustomListBoxComponent.h"
#include "widgets/CustomTabbedComponent.h"
#include "widgets/SVGButton.h"
#include "widgets/SliderCustom.h"
#include "widgets/StyleSheet.h"
#include "widgets/XyPadADSR.h"

#include "EmbeddedIcons.h"

namespace
{
    // Fill behind widget tiles when a caller gives none.
    const juce::Colour editorBackground (0xff303030);

    juce::Image snapshot (juce::Component& c, juce::Colour background)
    {
        // Paints the component and its children over an opaque fill. jmax keeps the image at least
        // 1 by 1 for a component with no size.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
        juce::Graphics g (image);
        g.fillAll (background);
        c.paintEntireComponent (g, false);
        return image;
    }

    /** Tiles with captions, laid out in a row and written as one enlarged PNG. */
    class Sheet
    {
    public:
        Sheet (juce::String sheetName, int zoomFactor) : name (std::move (sheetName)), zoom (zoomFactor) {}

        void add (const juce::String& caption, const juce::Image& image) { tiles.push_back ({ caption, image }); }

        // The snapshot is taken at once, so a component changed afterwards can be added again as
        // another tile.
        void add (const juce::String& caption, juce::Component& c, juce::Colour background = editorBackground)
        {
            add (caption, snapshot (c, background));
        }

        bool write (const juce::File& folder) const
        {
            constexpr int gap = 12;
            constexpr int captionHeight = 18;

            // Width starts with one gap, then adds each tile's zoomed width (at least 60, so the
            // caption has room) and a gap after it. For example, two tiles 20 pixels wide at zoom
            // 4 give 12 + (80 + 12) + (80 + 12) = 196. Height is the tallest zoomed tile.
            auto width = gap;
            auto height = 0;

            for (const auto& t : tiles)
            {
                width += juce::jmax (t.image.getWidth() * zoom, 60) + gap;
                height = juce::jmax (height, t.image.getHeight() * zoom);
            }

            // The sheet adds a caption strip and a gap above and below the tiles. RGB keeps the
            // PNG opaque.
            juce::Image sheet (juce::Image::RGB, width, height + captionHeight + 2 * gap, true);
            juce::Graphics g (sheet);
            g.fillAll (juce::Colour (0xff808080));
            g.setFont (juce::Font (12.0f));

            auto x = gap;

            for (const auto& t : tiles)
            {
                g.setColour (juce::Colours::black);
                // The caption sits at y 2 over its tile's column, clipped to the column's width.
                g.drawText (t.caption, x, 2, juce::jmax (t.image.getWidth() * zoom, 60), captionHeight, juce::Justification::centredLeft);
                // The whole source image is scaled by zoom into the tile area below the caption.
                g.drawImage (t.image, x, captionHeight + gap, t.image.getWidth() * zoom, t.image.getHeight() * zoom,
                             0, 0, t.image.getWidth(), t.image.getHeight());
                // Must step by the same width as the sizing loop, or tiles would overrun the sheet
                // or leave gaps.
                x += juce::jmax (t.image.getWidth() * zoom, 60) + gap;
            }

            const auto file = folder.getChildFile (name + ".png");
            // The old file is deleted first, because juce::FileOutputStream appends to an existing
            // file.
            file.deleteFile();
            juce::FileOutputStream out (file);
            // Gives false when the file cannot be opened or the PNG cannot be written.
            return out.openedOk() && juce::PNGImageFormat().writeImageToStream (sheet, out);
        }

    private:
        struct Tile
        {
            juce::String caption;
            juce::Image image;
        };

        juce::String name;
        int zoom;
        std::vector<Tile> tiles;
    };

    //==============================================================================
    void renderFonts (const juce::File& folder)
    {
        CustomLNF lnf;
        Sheet sheet ("fonts", 2);

        const std::pair<const char*, juce::Font*> fonts[] = { { "mainFont", &lnf.mainFont },
                                                              { "titleFont", &lnf.titleFont },
                                                              { "listFont", &lnf.listFont },
                                                              { "listSelectedFont", &lnf.listSelectedFont },
                                                              { "tabFont", &lnf.tabFont } };

        for (const auto& [name, font] : fonts)
        {
            // Each font gets its own white tile with its name and a sample of text.
            juce::Image image (juce::Image::ARGB, 180, 20, true);
            juce::Graphics g (image);
            g.fillAll (juce::Colours::white);
            g.setColour (juce::Colours::black);
            g.setFont (*font);
            g.drawText (juce::String (name) + " OSC 1 Detune 0..99", 2, 0, 178, 20, juce::Justification::centredLeft);
            sheet.add (name, image);
        }

        sheet.write (folder);
    }

    void renderButtonsAndSwitches (const juce::File& folder)
    {
        Sheet buttons ("text-buttons", 3);

        juce::TextButton plain ("Send All");
        plain.setBounds (0, 0, 100, 20);
        buttons.add ("normal", plain);

        juce::TextButton toggled ("Receive");
        toggled.setBounds (0, 0, 100, 20);
        toggled.setToggleState (true, juce::dontSendNotification);
        buttons.add ("toggled on", toggled);

        juce::TextButton disabled ("Disabled");
        disabled.setBounds (0, 0, 100, 20);
        disabled.setEnabled (false);
        buttons.add ("disabled", disabled);

        juce::TextButton tooLong ("A caption far too long for its button");
        tooLong.setBounds (0, 0, 100, 20);
        buttons.add ("too long", tooLong);
        buttons.write (folder);

        Sheet switches ("switches", 4);

        // Four tiles: off, off held, on, on held. setState gives the held look without a mouse.
        for (const auto on : { false, true })
        {
            for (const auto held : { false, true })
            {
                juce::ToggleButton toggle;
                toggle.setBounds (0, 0, 36, 20);
                toggle.setToggleState (on, juce::dontSendNotification);
                toggle.setState (held ? juce::Button::buttonDown : juce::Button::buttonNormal);
                switches.add (juce::String (on ? "on" : "off") + (held ? " held" : ""), toggle);
            }
        }

        switches.write (folder);
    }

    void renderKnobs (const juce::File& folder)
    {
        BipolarSlider bipolar;
        Sheet knobs ("knobs", 2);
        Sheet bipolarKnobs ("bipolar-knobs", 2);

        // The slider uses 0 to 1023 in steps of 1. Its look-and-feel is reset to nullptr before
        // the slider is destroyed. Captions read like "511 @36" or "700 disabled @80".
        const auto addKnob = [] (Sheet& sheet, juce::LookAndFeel* look, int size, double value, bool enabled)
        {
            juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
            knob.setRange (0.0, 1023.0, 1.0);
            knob.setValue (value, juce::dontSendNotification);
            knob.setEnabled (enabled);
            knob.setLookAndFeel (look);
            knob.setBounds (0, 0, size, size);
            sheet.add (juce::String (value, 0) + (enabled ? "" : " disabled") + " @" + juce::String (size), knob);
            knob.setLookAndFeel (nullptr);
        };

        // At each size there are stock knobs at three values plus one disabled, and bipolar knobs
        // at six values, either side of the middle, plus one disabled.
        for (const auto size : { 36, 80 })
        {
            for (const auto value : { 0.0, 511.0, 1023.0 })
                addKnob (knobs, nullptr, size, value, true);

            addKnob (knobs, nullptr, size, 700.0, false);

            for (const auto value : { 0.0, 256.0, 511.0, 512.0, 768.0, 1023.0 })
                addKnob (bipolarKnobs, &bipolar, size, value, true);

            addKnob (bipolarKnobs, &bipolar, size, 300.0, false);
        }

        knobs.write (folder);
        bipolarKnobs.write (folder);
    }

    void renderTextControls (const juce::File& folder, CustomLNF& lnf)
    {
        Sheet sheet ("labels-combos-editors-tooltips", 3);

        juce::Label label ({}, "12 pt label");
        // The font is set far larger than the 80 by 20 bounds, so the tile shows how the text is
        // drawn when it does not fit.
        label.setFont (juce::Font (30.0f));
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setJustificationType (juce::Justification::centred);
        label.setBounds (0, 0, 80, 20);
        sheet.add ("label given 30 pt", label);

        juce::ComboBox combo;
        combo.addItem ("Port 1", 1);
        combo.addItem ("Port 2", 2);
        combo.setSelectedId (2, juce::dontSendNotification);
        combo.setBounds (0, 0, 150, 20);
        sheet.add ("combo box", combo);

        juce::TextEditor editor;
        editor.setText ("42");
        editor.applyColourToAllText (lnf.textEditorTextColour, true);
        editor.applyFontToAllText (lnf.mainFont, true);
        editor.setBounds (0, 0, 40, 20);
        sheet.add ("text editor", editor);

        const juce::String tip ("Sends every parameter to the synthesizer");
        // The bounds are worked out for a tip at the origin inside a 1000 by 1000 area. The tip is
        // then drawn straight into an image of that size. The inner scope ends the Graphics before
        // the image is added.
        const auto bounds = lnf.getTooltipBounds (tip, { 0, 0 }, { 0, 0, 1000, 1000 });
        juce::Image tooltip (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
        {
            juce::Graphics g (tooltip);
            lnf.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
        }
        sheet.add ("tooltip", tooltip);

        sheet.write (folder);
    }

    void renderTabs (const juce::File& folder, CustomLNF& lnf)
    {
        CustomTabbedComponent tabs;
        std::array<juce::Component, 4> pages;

        const char* const titles[] = { "BYPASS & BYPASS \n OFF", "EG1 & VELOCITY \n OSC1 PITCH", "LFO & WHELL \n CUTOFF", "VIBRATO & BYPASS \n OFF" };

        for (int i = 0; i < 4; ++i)
            tabs.addTab (titles[i], lnf.tabColours[(size_t) i], &pages[(size_t) i], false, i);

        tabs.setOutline (0);
        tabs.setIndent (0);
        tabs.setTabBarDepth (30);
        tabs.setBounds (0, 0, 130, 600);

        Sheet sheet ("tabs", 1);
        sheet.add ("front tab 0", tabs);
        // The second snapshot is taken after tab 2 is brought to the front, without a change
        // message.
        tabs.setCurrentTabIndex (2, false);
        sheet.add ("front tab 2", tabs);
        sheet.write (folder);
    }

    void renderLists (const juce::File& folder)
    {
        Sheet sheet ("lists", 3);
        const juce::StringArray choices { "SAW", "TRIANGLE", "PULSE", "NOISE" };

        CustomListBoxComponent list;
        list.populateListBox (choices);
        // Width is the widest item plus 15. Height is four rows of 10 plus 10.
        list.setBounds (0, 0, list.getMaxItemWidth (choices) + 15, 4 * 10 + 10);
        list.selectRow (1);
        sheet.add ("row 1 selected", list);

        list.selectRow (3);
        sheet.add ("row 3 selected", list);

        CustomListBoxComponent narrow;
        narrow.populateListBox (choices);
        // 40 pixels is narrower than the items. The same list is then shown at larger bounds.
        narrow.setBounds (0, 0, 40, 4 * 10 + 10);
        narrow.selectRow (0);
        sheet.add ("too narrow", narrow);
        narrow.setBounds (0, 0, 80, 4 * 12 + 10);
        sheet.add ("made larger", narrow);

        sheet.write (folder);
    }

    void renderPad (const juce::File& folder)
    {
        // The processor holds the parameters that the pad reads.
        MyPluginAudioProcessor processor;

        const std::pair<const char*, float> values[] = { { "EG1_HOLD", 200.0f },
                                                         { "EG1_ATTACK", 500.0f },
                                                         { "EG1_DECAY", 400.0f },
                                                         { "EG1_SUSTAIN", 700.0f },
                                                         { "EG1_RELEASE", 600.0f } };

        for (const auto& [id, plain] : values)
            processor.apvts.getParameter (id)->setValueNotifyingHost (plain / 1023.0f);

        Sheet sheet ("envelope-pad", 2);

        XyPadADSR pad (&processor, 0);
        pad.setBounds (0, 0, 270, 105);
        sheet.add ("EG1", pad);

        for (const auto& [id, plain] : values)
            processor.apvts.getParameter (id)->setValueNotifyingHost (juce::String (id).contains ("SUSTAIN") ? 1.0f : 0.0f);

        // The bounds are unchanged, so setBounds would not call resized; it is called directly
        // after the values change.
        pad.resized();
        sheet.add ("all zero, sustain full", pad);

        sheet.write (folder);
    }

    void renderIcons (const juce::File& folder)
    {
        Sheet small ("icons-20px", 4);
        Sheet large ("icons-128px", 1);
        const CustomLNF lnf;

        for (const auto& icon : embeddedIcons)
        {
            // The drawable is owned here. The style only keeps the raw pointer, and both live
            // until the end of the loop body.
            auto drawable = juce::Drawable::createFromImageData (icon.data, (size_t) icon.size);
            SVGButtonStyle style;
            style.svg = drawable.get();

            juce::TextButton button;
            button.setLookAndFeel (&style);
            button.setBounds (0, 0, 20, 20);
            small.add (juce::String (icon.name), button);

            // Hover, flash and disabled each give a tile, and the state is put back after each
            // one.
            button.setState (juce::Button::buttonOver);
            small.add ("hover", button);
            button.setState (juce::Button::buttonNormal);

            style.flash (button, lnf.accentColour);
            small.add ("flash", button);

            button.setEnabled (false);
            small.add ("disabled", button);
            button.setEnabled (true);

            button.setBounds (0, 0, 128, 128);
            button.setState (juce::Button::buttonOver);
            large.add (icon.name, button);

            // The look-and-feel is cleared before the style goes out of scope at the end of the
            // loop body.
            button.setLookAndFeel (nullptr);
        }

        small.write (folder);
        large.write (folder);
    }

    void renderColourEditorAndWindow (const juce::File& folder)
    {
        CustomLNF lnf;
        juce::Array<NamedColour> entries;
        // The entries point into the colour fields of this local look-and-feel.
        entries.add ({ 1, "Accent", &lnf.accentColour });
        entries.add ({ 2, "Track", &lnf.rotaryTrackColour });
        entries.add ({ 3, "Switch off", &lnf.toggleOffColour });

        Sheet sheet ("colour-editor-and-window", 1);

        ColorEditorComponent editor (entries);
        editor.setBounds (0, 0, 320, 320);
        // A synchronous notification makes the selector show the accent before the snapshot.
        editor.colourBox.setSelectedId (1, juce::sendNotificationSync);
        sheet.add ("colour editor", editor);

        CustomlDocumentWindow window ("Colours", juce::Colours::darkgrey, juce::DocumentWindow::closeButton, false);
        auto content = std::make_unique<ColorEditorComponent> (entries);
        // The window owns and deletes the second editor; the first editor is only painted.
        window.setContentOwned (content.release(), true);
        window.setBounds (0, 0, 320, 350);
        window.setVisible (true);
        sheet.add ("spare window", window);

        sheet.write (folder);
    }
} // namespace

int main (int argc, char** argv)
{
    // Sets up JUCE's GUI support, which fonts, images and components need.
    juce::ScopedJuceInitialiser_GUI juce;

    // The output folder is relative to the working directory and defaults to "gallery".
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "gallery");
    folder.createDirectory();

    // Stock controls draw through the look-and-feel, as they do while the editor is open.
    CustomLNF lnf;
    juce::LookAndFeel::setDefaultLookAndFeel (&lnf);

    renderFonts (folder);
    renderButtonsAndSwitches (folder);
    renderKnobs (folder);
    renderTextControls (folder, lnf);
    renderTabs (folder, lnf);
    renderLists (folder);
    renderPad (folder);
    renderIcons (folder);
    renderColourEditorAndWindow (folder);

    // The default is reset before lnf is destroyed at the end of main.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    std::cout << "Gallery written to " << folder.getFullPathName() << std::endl;
    return 0;
}
