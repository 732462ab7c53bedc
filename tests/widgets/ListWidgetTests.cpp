/*
 * Tests the framed waveform list: a CustomListBoxComponent holding a CustomListBox 5 pixels in
 * from its edges, each with its own CustomLNF. The FramedList fixture fills it with four choices
 * and sizes it so each row is 10 pixels high. Tests find a row's child component by hit-testing
 * the list box and click through it. Drawing tests paint the frame and read pixels, while
 * notification tests collect listener calls in one shared log whose order is the order of
 * notification. The list box fits its fonts when it paints, so several tests paint before they
 * measure.
 */
#include "widgets/WidgetTestHelpers.h"

#include "widgets/CustomListBoxComponent.h"

using namespace WidgetTest;

namespace
{
    const juce::Colour accent (0xffeb460a);
    const juce::Colour white (0xffffffff);

    // TRIANGLE is the widest of the four in the list font, which
    // MaxItemWidthIsMeasuredInTheElevenPixelFont relies on.
    const juce::StringArray waveforms { "SAW", "TRIANGLE", "PULSE", "NOISE" };

    /** Records the clicks it hears, with its own name and the row selected at the time. */
    struct RecordingListener final : CustomListBox::Listener
    {
        // The log is held by reference and shared between listeners, so one log shows the order in
        // which they were called; it must outlive the listener.
        RecordingListener (juce::String listenerName, juce::StringArray& sharedLog) : name (std::move (listenerName)), log (sharedLog) {}

        void listBoxRowSelected (CustomListBox* list, int row) override
        {
            // Reading getSelectedRow inside the callback shows whether the selection was already
            // updated when the listener was told; the tests expect it to equal row.
            log.add (name + " row " + juce::String (row) + " selected " + juce::String (list->getSelectedRow()));
        }

        juce::String name;
        juce::StringArray& log;
    };

    /** A waveform list sized as a panel sizes it: rows 10 pixels high, as wide as its widest choice. */
    class FramedList : public ::testing::Test
    {
    protected:
        FramedList()
        {
            list.populateListBox (waveforms);
            // Height 4 × 10 + 10 = 50 leaves 40 pixels, four 10-pixel rows, inside the 5-pixel
            // margin on each side. Width is the widest item plus 15, so the box's inner width is
            // that item plus 5.
            list.setBounds (0, 0, list.getMaxItemWidth (waveforms) + 15, waveforms.size() * 10 + 10);
        }

        CustomListBox& box() { return *list.getListBox(); }

        /** The component JUCE paints the row with, which is the one that takes its clicks. */
        juce::Component* rowComponent (int row)
        {
            // Point (5, row × 10 + 5) is in list-box coordinates, halfway down the row. If no row
            // child covers it, getComponentAt returns the box itself, which is mapped to nullptr
            // so callers can assert on it.
            auto* found = box().getComponentAt (juce::Point<int> (5, row * 10 + 5));
            return found == &box() ? nullptr : found;
        }

        void clickRow (int row)
        {
            auto* component = rowComponent (row);
            ASSERT_NE (component, nullptr);
            Mouse (*component).click ({ 5.0f, 5.0f });
        }

        // log is declared before the two listeners because they bind a reference to it while being
        // constructed. list, declared last, is destroyed first, before the listeners it may point
        // to.
        juce::StringArray log;
        RecordingListener first { "first", log };
        RecordingListener second { "second", log };
        CustomListBoxComponent list;
    };
} // namespace

//==============================================================================
TEST_F (FramedList, RowsAreTenPixelsAndTheFirstPaintBringsTheFontsToTen)
{
    // The box sits 5 pixels inside the frame on every side and has one row per waveform.
    EXPECT_EQ (box().getRowHeight(), 10);
    EXPECT_EQ (box().getBounds(), list.getLocalBounds().reduced (5));
    EXPECT_EQ (list.getNumRows(), 4);

    // Fonts are checked only after a paint, which is when the list box fits them to its rows.
    paint (list);
    EXPECT_NEAR (box().lnf.listFont.getHeight(), 10.0f, 0.01f);
    EXPECT_NEAR (box().lnf.listSelectedFont.getHeight(), 10.0f, 0.01f);
    EXPECT_EQ (box().getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // Larger rows later do not enlarge the fonts again.
    const auto shrunk = box().lnf.listFont.getHeight();
    // Doubling the row height would allow 20-pixel text, but the fonts only ever shrink, so the
    // height recorded above must stay.
    list.setSize (list.getWidth() * 2, 100);
    box().setRowHeight (20);
    paint (list);
    EXPECT_FLOAT_EQ (box().lnf.listFont.getHeight(), shrunk);

    // The frame's own font, which measures the items, is never touched.
    EXPECT_FLOAT_EQ (list.lnf.listFont.getHeight(), 11.0f);
}

TEST_F (FramedList, TooNarrowRowsShrinkTheFontsByTheirWidth)
{
    // At 40 pixels wide, width becomes the tighter limit. Row height alone would give 10, and the
    // assertion checks the row is narrower than the widest item scaled by 10/11, so width yields
    // less than 10.
    const auto widest = (float) list.getMaxItemWidth (waveforms);
    list.setSize (40, list.getHeight());
    const auto rowWidth = (float) box().getVisibleRowWidth();
    ASSERT_LT (rowWidth, widest * 10.0f / 11.0f);

    paint (list);
    // The expected height scales the 11-pixel measuring font by the available width over the
    // widest item: a 30-pixel row and a 44-pixel widest item would give 11 × 30 / 44 = 7.5. The
    // lower bound allows up to 15 percent less, the upper bound only rounding.
    const auto expected = 11.0f * rowWidth / widest;
    const auto height = box().lnf.listFont.getHeight();
    EXPECT_LE (height, expected * 1.001f);
    EXPECT_GT (height, expected * 0.85f);
    EXPECT_FLOAT_EQ (box().lnf.listSelectedFont.getHeight(), height);

    // Widening back to 200 must not enlarge the fonts again.
    list.setSize (200, list.getHeight());
    paint (list);
    EXPECT_LE (box().lnf.listFont.getHeight(), height);
}

TEST_F (FramedList, MaxItemWidthIsMeasuredInTheElevenPixelFont)
{
    // A fresh CustomLNF gives the unshrunk 11-pixel list font to measure against, and the test
    // expects widths rounded up with ceil.
    const CustomLNF reference;
    const auto triangle = (int) std::ceil (reference.listFont.getStringWidthFloat ("TRIANGLE"));

    EXPECT_EQ (list.getMaxItemWidth ({}), 0);
    EXPECT_EQ (list.getMaxItemWidth (waveforms), triangle);

    // After a 30-pixel-wide paint shrinks the box's font below 10, measuring must still use the
    // frame's own 11-pixel font and give the same width.
    list.setSize (30, list.getHeight());
    paint (list);
    ASSERT_LT (box().lnf.listFont.getHeight(), 10.0f);
    EXPECT_EQ (list.getMaxItemWidth (waveforms), triangle);
}

TEST_F (FramedList, SelectedRowIsBoldInTheAccentColour)
{
    list.selectRow (1);
    // The first paint lets the box settle its fonts; the image compared below comes from the
    // second, with the same fonts the reference uses.
    paint (list);
    const auto image = paint (list);

    const auto rowWidth = box().getVisibleRowWidth();
    // Row rectangles are in frame coordinates: the box's 5-pixel offset plus 10 pixels per row.
    const auto rowArea = [rowWidth] (int row) { return juce::Rectangle<int> (5, 5 + 10 * row, rowWidth, 10); };

    // Tolerance 30 lets antialiased accent edges count. Dark pixels mark the unselected rows'
    // text.
    const auto isAccent = [] (juce::Colour c) { return isNear (c, accent, 30); };
    const auto isDark = [] (juce::Colour c) { return c.getBrightness() < 0.3f; };

    EXPECT_GT (countPixels (image, rowArea (1), isAccent), 10);
    EXPECT_EQ (countPixels (image, rowArea (1), isDark), 0);

    for (const auto row : { 0, 2, 3 })
    {
        SCOPED_TRACE (row);
        EXPECT_EQ (countPixels (image, rowArea (row), isAccent), 0);
        EXPECT_GT (countPixels (image, rowArea (row), isDark), 5);
    }

    // The selected row is exactly its text in the bold list font, with no row background.
    const auto expected = paintWith (rowWidth, 10, [this, rowWidth] (juce::Graphics& g)
    {
        // The reference row is white, with bold accent text left-aligned and vertically centred
        // across the row width, so any change of font, colour, placement or background fails
        // sameImage.
        g.fillAll (white);
        g.setColour (accent);
        g.setFont (box().lnf.listSelectedFont);
        g.drawText ("TRIANGLE", juce::Rectangle<float> (0.0f, 0.0f, (float) rowWidth, 10.0f), juce::Justification::centredLeft, true);
    });

    EXPECT_TRUE (sameImage (image.getClippedImage (rowArea (1)).createCopy(), expected));
    // The 5-pixel margin above the rows is painted white, while the very corner pixel is left
    // transparent.
    EXPECT_TRUE (pixelIs (image, list.getWidth() / 2, 2, white));
    EXPECT_TRUE (pixelIsClear (image, 0, 0));
}

//==============================================================================
TEST_F (FramedList, ClickTellsTheLastAddedListenerFirst)
{
    list.setListener (&first);
    list.setListener (&second);

    clickRow (2);

    // Both entries read "selected 2", so the row was already selected before either listener was
    // told; second precedes first, the reverse of registration.
    EXPECT_EQ (log, juce::StringArray ({ "second row 2 selected 2", "first row 2 selected 2" }));
    EXPECT_EQ (box().getSelectedRow(), 2);
}

TEST_F (FramedList, ClickOnTheSelectedRowNotifiesOnMouseUp)
{
    list.setListener (&first);
    list.selectRow (1);

    auto* component = rowComponent (1);
    ASSERT_NE (component, nullptr);
    Mouse mouse (*component);

    // Pressing a row that is already selected sends nothing; the notification comes only on
    // release.
    mouse.down ({ 5.0f, 5.0f });
    EXPECT_TRUE (log.isEmpty());

    mouse.up ({ 5.0f, 5.0f });
    EXPECT_EQ (log, juce::StringArray ({ "first row 1 selected 1" }));
}

TEST_F (FramedList, SelectionFromCodeNotifiesNobody)
{
    list.setListener (&first);

    // selectRow changes the box's selection without going through listeners, so the log stays
    // empty throughout.
    list.selectRow (3);
    EXPECT_EQ (box().getSelectedRow(), 3);

    // Outside the rows nothing is selected any more.
    list.selectRow (7);
    EXPECT_EQ (box().getSelectedRow(), -1);
    list.selectRow (-1);
    EXPECT_EQ (box().getSelectedRow(), -1);

    EXPECT_TRUE (log.isEmpty());
}

TEST_F (FramedList, ListenersAreRegisteredOnceAndNeverNull)
{
    // A null listener is ignored, a repeated setListener adds nothing, and adding the same
    // listener straight to the box is deduplicated too: one click gives one log line.
    list.setListener (nullptr);
    list.setListener (&first);
    list.setListener (&first);
    box().addListener (&first);

    clickRow (0);
    EXPECT_EQ (log, juce::StringArray ({ "first row 0 selected 0" }));
}

TEST_F (FramedList, PointingHandShowsOverEveryRowNotOnlyTheListBox)
{
    list.selectRow (1);
    paint (list);

    // The cursor the mouse shows is that of the component under it (JUCE asks its look-and-feel).
    const auto cursorAt = [this] (juce::Point<int> p)
    {
        // Hit-testing returns the deepest child under the point, so the rows' own components are
        // asked, not only the list box.
        auto* under = box().getComponentAt (p);
        return under == nullptr ? juce::MouseCursor() : under->getLookAndFeel().getMouseCursorFor (*under);
    };

    const juce::MouseCursor hand (juce::MouseCursor::PointingHandCursor);

    for (int row = 0; row < waveforms.size(); ++row)
    {
        SCOPED_TRACE (row);
        ASSERT_NE (rowComponent (row), nullptr);

        // Three x positions per row at its vertical centre: near the left edge, the middle, and
        // just inside the right edge.
        for (const auto x : { 1, box().getWidth() / 2, box().getWidth() - 2 })
            EXPECT_TRUE (cursorAt ({ x, row * 10 + 5 }) == hand) << "not the pointing hand at x " << x;
    }
}

TEST_F (FramedList, NeverTakesKeyboardFocus)
{
    // A click gives the focus to the first component up from the row that wants it: none may.
    list.selectRow (1);
    paint (list);

    auto* row = rowComponent (2);
    ASSERT_NE (row, nullptr) << "the row the click lands on";

    // Walks from the row component through each parent up to the frame, which has no parent in
    // this test.
    for (auto* c = row; c != nullptr; c = c->getParentComponent())
        EXPECT_FALSE (c->getWantsKeyboardFocus()) << c->getName() << " " << typeid (*c).name();
}

TEST (CustomListBox, ItemsAreOnlyAppended)
{
    CustomListBoxComponent list;
    // A second populateListBox appends rather than replaces, duplicates included: 2 + 1 gives 3
    // rows.
    list.populateListBox ({ "EG-1", "EG-2" });
    list.populateListBox ({ "EG-1" });

    EXPECT_EQ (list.getNumRows(), 3);

    // A list without items paints only its frame.
    CustomListBoxComponent empty;
    empty.setBounds (0, 0, 50, 30);
    const auto image = paint (empty);
    // The inner 40 × 20 area of a 50 × 30 frame, inside the 5-pixel margin, must stay pure white
    // with no rows painted.
    EXPECT_EQ (countPixels (image, { 5, 5, 40, 20 }, [] (juce::Colour c) { return c != juce::Colour (0xffffffff); }), 0);
}
