/*
 * Checks the editor's layout against fixed rectangles, opening it through EditorFixture once as
 * the plug-in and once as the standalone program. Each expectation is a Placement that holds a
 * trace label, the component and its bounds in parent coordinates. controlPlacements and
 * panelPlacements build these lists, and expectPlaced compares each one with the component's
 * getBounds and visibility. List widths are not fixed numbers: they come from the widest choice
 * text measured in the custom look's list font, so the expectation follows the real font metrics.
 * Further tests cover the keyboard, the absent FM depth knobs, the modulation lists' height and
 * which component answers for the tooltip.
 */
#include "EditorFixture.h"

using namespace EditorTesting;

namespace
{
    using Rect = juce::Rectangle<int>;

    struct Placement
    {
        // Text for the SCOPED_TRACE in expectPlaced, so a failing comparison names the control
        // that is off.
        juce::String what;
        // Points into the editor the list was built from, so a list is only usable while that
        // editor is open.
        const juce::Component* component;
        Rect bounds;    // in the coordinates of its parent
    };

    /** The widest choice of a list in the 11-pixel list font, rounded up, plus the panel's extra width. */
    int listWidthFor (const juce::String& paramId, int extra)
    {
        // A fresh CustomLNF is made only to read its listFont, so the width is measured with the
        // same font the lists draw with.
        const CustomLNF look;
        // paramId must name an entry that Controllers.find returns, since row is used without a
        // check.
        const auto* row = Controllers.find (paramId);
        int widest = 0;

        // Each width is rounded up before it is compared: choices measuring 37.2 and 40.6 give 38
        // and 41, so widest ends at 41.
        for (const auto& choice : row->choices)
            widest = juce::jmax (widest, (int) std::ceil (look.listFont.getStringWidthFloat (choice)));

        // extra is 15 for most lists and 5 for the envelope retrig lists.
        return widest + extra;
    }

    Rect listAt (int x, int y, const juce::String& paramId, int extra, int height)
    {
        return { x, y, listWidthFor (paramId, extra), height };
    }

    // Adds two cases: a 36 by 36 knob at (x, y) and its 36 by 20 value label directly below at y +
    // 36. With x 10 and the default y 40 that gives a knob at (10, 40) and a label at (10, 76).
    void addKnob (std::vector<Placement>& cases, const juce::String& panel, const juce::String& name,
                  const juce::Slider& knob, const juce::Label& label, int x, int y = 40)
    {
        cases.push_back ({ panel + " knob " + name, &knob, { x, y, 36, 36 } });
        cases.push_back ({ panel + " label " + name, &label, { x, y + 36, 36, 20 } });
    }

    /** Every control of every panel at the rectangle that the layout gives it. */
    std::vector<Placement> controlPlacements (const MyPluginAudioProcessorEditor& e)
    {
        std::vector<Placement> cases;

        // The four oscillator panels share one layout, except that only osc 1 and osc 3 get an FM
        // depth knob at x 265.
        for (int n = 0; n < 4; ++n)
        {
            const auto& p = e.oscPanels[(size_t) n];
            const auto panel = "osc " + juce::String (n + 1);
            // 1-based oscillator number used to build parameter IDs, e.g. "OSC3_WAVEMODE" when n
            // is 2.
            const auto k = juce::String (n + 1);

            // Knob columns step by 46 pixels (36 wide plus a 10 gap); the space from 102 to 173 is
            // left to the wave mode list.
            addKnob (cases, panel, "semitones", p.sliders[0], p.valueLabels[0], 10);
            addKnob (cases, panel, "detune", p.sliders[1], p.valueLabels[1], 56);
            addKnob (cases, panel, "shape", p.sliders[2], p.valueLabels[2], 173);
            addKnob (cases, panel, "phase", p.sliders[3], p.valueLabels[3], 219);

            if (n == 0 || n == 2)
                addKnob (cases, panel, "fm depth", p.sliders[4], p.valueLabels[4], 265);

            addKnob (cases, panel, "level", p.sliders[5], p.valueLabels[5], 311);
            cases.push_back ({ panel + " wave mode", &p.waveModeList, listAt (102, 40, "OSC" + k + "_WAVEMODE", 15, 50) });
            // Both switches share the column at x 357, right of the level knob, one above the
            // other.
            cases.push_back ({ panel + " retrig", &p.retrigButton, { 357, 30, 36, 20 } });
            cases.push_back ({ panel + " mod", &p.modButton, { 357, 72, 36, 20 } });
        }

        {
            const auto& p = e.oscsPanel;
            cases.push_back ({ "oscs kbd mode", &p.kbdModeList, listAt (10, 40, "KBD_MODE", 15, 54) });
            addKnob (cases, "oscs", "pb range", p.sliders[0], p.valueLabels[0], 86);
            addKnob (cases, "oscs", "portamento", p.sliders[1], p.valueLabels[1], 132);
            addKnob (cases, "oscs", "env a", p.sliders[2], p.valueLabels[2], 178);
            addKnob (cases, "oscs", "env d", p.sliders[3], p.valueLabels[3], 224);
            cases.push_back ({ "oscs env retrig", &p.envRetrigList, listAt (270, 40, "OSCS_ENVRETRIG", 15, 42) });
            cases.push_back ({ "oscs legato", &p.legatoButton, { 357, 30, 36, 20 } });
            cases.push_back ({ "oscs sustain", &p.sustainButton, { 357, 70, 36, 20 } });
        }

        {
            const auto& p = e.vcfPanel;
            addKnob (cases, "vcf", "cutoff", p.sliders[0], p.valueLabels[0], 10);
            addKnob (cases, "vcf", "resonance", p.sliders[1], p.valueLabels[1], 56);
            addKnob (cases, "vcf", "amount", p.sliders[2], p.valueLabels[2], 148);
            cases.push_back ({ "vcf source", &p.sourceList, listAt (102, 40, "FLT_EGSOURCE", 15, 30) });
        }

        {
            const auto& p = e.vcaPanel;
            // Mirror of the VCF panel: here the source list is at x 10 and the knobs start at 56,
            // while the VCF panel has its knobs first and its list at 102.
            addKnob (cases, "vca", "amount", p.sliders[0], p.valueLabels[0], 56);
            addKnob (cases, "vca", "drive", p.sliders[1], p.valueLabels[1], 102);
            addKnob (cases, "vca", "volume", p.sliders[2], p.valueLabels[2], 148);
            cases.push_back ({ "vca source", &p.sourceList, listAt (10, 40, "AMP_EGSOURCE", 15, 30) });
        }

        {
            const auto& p = e.lfoPanel;
            addKnob (cases, "lfo", "rate", p.sliders[0], p.valueLabels[0], 10);
            addKnob (cases, "lfo", "slope", p.sliders[1], p.valueLabels[1], 56);
            addKnob (cases, "lfo", "phase", p.sliders[2], p.valueLabels[2], 168);
            addKnob (cases, "lfo", "vibrato rate", p.sliders[3], p.valueLabels[3], 342);
            cases.push_back ({ "lfo sync", &p.syncButton, { 286, 40, 36, 20 } });
            cases.push_back ({ "lfo form", &p.formList, listAt (102, 40, "LFO_FORM", 15, 54) });
            cases.push_back ({ "lfo retrig", &p.retrigList, listAt (214, 40, "LFO_RETRIG", 15, 42) });
        }

        for (int n = 0; n < 4; ++n)
        {
            const auto& p = e.modPanels[(size_t) n];
            const auto panel = "mod " + juce::String (n + 1);
            const auto k = juce::String (n + 1);

            // Modulation pages are tall and narrow: three lists stacked at x 16 with heights 144,
            // 144 and 96, then the bipolar switch and two knobs at y 540.
            cases.push_back ({ panel + " source", &p.sourceList, listAt (16, 40, "MOD" + k + "_SRC", 15, 144) });
            cases.push_back ({ panel + " modulator", &p.modulatorList, listAt (16, 208, "MOD" + k + "_CTRL", 15, 144) });
            cases.push_back ({ panel + " destination", &p.destinationList, listAt (16, 378, "MOD" + k + "_DEST", 15, 96) });
            cases.push_back ({ panel + " bipolar", &p.bipolarButton, { 30, 498, 36, 20 } });
            addKnob (cases, panel, "coarse", p.sliders[0], p.valueLabels[0], 10, 540);
            addKnob (cases, panel, "fine", p.sliders[1], p.valueLabels[1], 50, 540);
        }

        for (int n = 0; n < 2; ++n)
        {
            const auto& p = e.egPanels[(size_t) n];
            const auto panel = "eg " + juce::String (n + 1);
            // Five value boxes, 40 wide and 57 pixels apart, along the top edge above the pad.
            const int boxX[] = { 21, 78, 135, 192, 249 };

            for (size_t stage = 0; stage < 5; ++stage)
                cases.push_back ({ panel + " box " + juce::String ((int) stage), &p.valueBoxes[stage], { boxX[stage], 25, 40, 15 } });

            // The pad is held by a smart pointer, so its address comes from get().
            cases.push_back ({ panel + " pad", p.pad.get(), { 20, 45, 270, 105 } });
            // Envelope retrig lists use 5 extra pixels, not the 15 of the other lists.
            cases.push_back ({ panel + " retrig", &p.retrigList, listAt (306, 45, "EG" + juce::String (n + 1) + "_RETRIG", 5, 41) });
            cases.push_back ({ panel + " cycle", &p.cycleButton, { 306, 106, 36, 20 } });
        }

        return cases;
    }

    std::vector<Placement> panelPlacements (const MyPluginAudioProcessorEditor& e)
    {
        // Editor coordinates: the oscillator column at x 159, the right column at 580 (and 790 for
        // the VCA). The bottom row ends at 560 + 100 = 660, inside the 670 plug-in height.
        return {
            { "control panel", &e.controlPanel, { 0, 20, 650, 20 } },
            { "preset panel", &e.presetPanel, { 660, 20, 400, 20 } },
            { "mod tabs", &e.modTabs, { 10, 60, 130, 600 } },
            { "osc 1", &e.oscPanels[0], { 159, 60, 400, 105 } },
            { "osc 2", &e.oscPanels[1], { 159, 187, 400, 105 } },
            { "osc 3", &e.oscPanels[2], { 159, 313, 400, 105 } },
            { "osc 4", &e.oscPanels[3], { 159, 435, 400, 105 } },
            { "oscs", &e.oscsPanel, { 159, 560, 400, 100 } },
            { "vcf", &e.vcfPanel, { 580, 60, 190, 100 } },
            { "vca", &e.vcaPanel, { 790, 60, 190, 100 } },
            { "eg 1", &e.egPanels[0], { 580, 180, 400, 170 } },
            { "eg 2", &e.egPanels[1], { 580, 370, 400, 170 } },
            { "lfo", &e.lfoPanel, { 580, 560, 400, 100 } },
        };
    }

    // Each case runs under its own trace, and EXPECT is used rather than ASSERT, so one bad case
    // does not hide the others.
    void expectPlaced (const std::vector<Placement>& cases)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what.toStdString());
            EXPECT_EQ (c.component->getBounds(), c.bounds);
            // isVisible reads only the component's own flag, so this holds even though the editor
            // was never put on screen.
            EXPECT_TRUE (c.component->isVisible());
        }
    }

    // Empty subclass that only gives these tests their own suite name.
    class EditorLayout : public EditorFixture {};
} // namespace

//==============================================================================
TEST_F (EditorLayout, EveryPanelAndControlSitsAtItsRectangleInBothBuilds)
{
    // Both builds run in one test. At the end of each pass the editor is closed and the processor
    // reset, so the second pass gets a fresh pair.
    for (const auto standalone : { false, true })
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        auto& e = openEditor (standalone);

        EXPECT_EQ (e.getWidth(), 1000);
        // The standalone editor is 100 pixels taller to hold the keyboard at y 670.
        EXPECT_EQ (e.getHeight(), standalone ? 770 : 670);

        expectPlaced (panelPlacements (e));
        expectPlaced (controlPlacements (e));

        for (size_t i = 0; i < e.modPanels.size(); ++i)
        {
            SCOPED_TRACE ("mod page " + std::to_string (i + 1));
            // Each tab's content component is the matching modPanel itself.
            EXPECT_EQ (e.modTabs.getTabContentComponent ((int) i), &e.modPanels[i]);

            // Pages are laid out when they come to the front.
            e.modTabs.setCurrentTabIndex ((int) i);
            // These bounds are relative to modTabs: x 30 inside modTabs, which sits at x 10, puts
            // each page at editor x 40.
            EXPECT_EQ (e.modPanels[i].getBounds(), Rect (30, 0, 100, 600));
            EXPECT_EQ (e.getLocalArea (&e.modPanels[i], e.modPanels[i].getLocalBounds()).getX(), 40);
        }

        closeEditor();
        // The processor is reset only after closeEditor, so the editor never outlives it.
        processor.reset();
    }
}

TEST_F (EditorLayout, OnlyTheStandaloneEditorShowsTheKeyboard)
{
    for (const auto standalone : { false, true })
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        auto& e = openEditor (standalone);

        if (standalone)
        {
            EXPECT_EQ (e.keyboardComponent.getParentComponent(), &e);
            EXPECT_TRUE (e.keyboardComponent.isVisible());
            // 513 pixels wide for keys 45 to 98, directly below the 670-pixel panel area.
            EXPECT_EQ (e.keyboardComponent.getBounds(), Rect (230, 670, 513, 100));
            EXPECT_EQ (e.keyboardComponent.getRangeStart(), 45);
            EXPECT_EQ (e.keyboardComponent.getRangeEnd(), 98);
        }
        else
        {
            // In the plug-in the keyboard is never added to the editor.
            EXPECT_EQ (e.keyboardComponent.getParentComponent(), nullptr);
        }

        closeEditor();
        processor.reset();
    }
}

TEST_F (EditorLayout, OscillatorsTwoAndFourHaveNoFmDepthKnob)
{
    auto& e = openEditor();

    for (const int n : { 1, 3 })
    {
        SCOPED_TRACE ("osc " + std::to_string (n + 1));
        auto& p = e.oscPanels[(size_t) n];

        EXPECT_FALSE (p.sliders[TOsc::fmDepthKnob].isVisible());
        EXPECT_FALSE (p.valueLabels[TOsc::fmDepthKnob].isVisible());
        // The hidden knob also gets empty bounds and no name, so it neither draws nor labels
        // anything.
        EXPECT_TRUE (p.sliders[TOsc::fmDepthKnob].getBounds().isEmpty());
        EXPECT_TRUE (p.sliderNames[TOsc::fmDepthKnob].isEmpty());

        // Nothing at x 265 answers the mouse.
        EXPECT_EQ (p.getComponentAt (283, 58), &p);
    }

    EXPECT_EQ (e.oscPanels[0].sliderNames[TOsc::fmDepthKnob], "FM 2-1");
    // findKnob resolves the FM depth ID to that same slider on the oscillators that have one.
    EXPECT_EQ (e.oscPanels[0].findKnob ("OSC1_FMDEPTH"), &e.oscPanels[0].sliders[TOsc::fmDepthKnob]);
    EXPECT_EQ (e.oscPanels[2].sliderNames[TOsc::fmDepthKnob], "FM 4-3");
    EXPECT_EQ (e.oscPanels[2].findKnob ("OSC3_FMDEPTH"), &e.oscPanels[2].sliders[TOsc::fmDepthKnob]);
}

TEST_F (EditorLayout, EveryModulationListShowsAllItsRowsWithoutScrolling)
{
    auto& e = openEditor();
    auto& p = e.modPanels[0];
    // The editor is made visible and page 0 brought to the front so that the tab lays out its page
    // and the list boxes get real sizes.
    e.setVisible (true);
    e.modTabs.setCurrentTabIndex (0);

    for (auto* list : { &p.sourceList, &p.modulatorList, &p.destinationList })
    {
        SCOPED_TRACE (list->getName().toStdString());
        auto* box = list->getListBox();
        const auto rows = list->getNumRows();

        auto* viewport = box->getViewport();

        // All rows together must fit the viewport's visible height, so no row needs scrolling to
        // be reached.
        EXPECT_LE (rows * box->getRowHeight(), viewport->getMaximumVisibleHeight());
        EXPECT_EQ (viewport->getViewPositionY(), 0);

        // Checks that the last row's rectangle lies inside the box itself.
        EXPECT_TRUE (box->getLocalBounds().contains (box->getRowPosition (rows - 1, true)));
    }
}

TEST_F (EditorLayout, TheTooltipBelongsToTheBackgroundOnly)
{
    auto& e = openEditor();
    e.setVisible (true);

    // The tooltip window asks the component under the mouse only.
    const auto tipAt = [&e] (int x, int y)
    {
        // getComponentAt returns the deepest child under the point. Only if that component is a
        // TooltipClient is its tooltip read; anything else gives an empty string.
        auto* client = dynamic_cast<juce::TooltipClient*> (e.getComponentAt (x, y));
        return client != nullptr ? client->getTooltip() : juce::String();
    };

    // Osc 1 ends at y 165 and osc 2 starts at 187, so y 176 falls on the background.
    EXPECT_EQ (tipAt (300, 176), "New");    // between two oscillator rows
    // The oscillator column ends at x 559 and the right column starts at 580.
    EXPECT_EQ (tipAt (570, 300), "New");    // between the oscillators and the envelopes
    EXPECT_EQ (tipAt (300, 100), "");       // over an oscillator panel
    // The cutoff knob is at (10, 40) in the VCF panel, which sits at (580, 60), so it covers x 590
    // to 626 and y 100 to 136.
    EXPECT_EQ (tipAt (597, 117), "");       // over the cutoff knob
}
