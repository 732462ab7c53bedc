/*
 * Tests an ADSR envelope pad whose four handles stand for hold, attack, decay with sustain, and
 * release, each stored as a plain value from 0 to 1023. Each test lays the pad out from parameter
 * values through the EnvelopePad fixture, moves handles with HandleDrag, and then checks handle
 * positions, stored values, the texts of the registered editors, and the begin, set and end calls
 * that HostRecorder logs in order. The pixel widths used in the cases follow from the tests' own
 * numbers: hold and attack handles span 53 pixels each, decay 53 pixels after a 15-pixel handle,
 * and release the last 83 pixels.
 */
#include "widgets/WidgetTestHelpers.h"

#include "core/PluginProcessor.h"
#include "widgets/XyPadADSR.h"

using namespace WidgetTest;

namespace
{
    const juce::Colour accent (0xffeb460a);
    const juce::Colour white (0xffffffff);

    /** What the host hears: values, gesture begins and ends, by parameter ID, in order. */
    struct HostRecorder final : juce::AudioProcessorListener
    {
        // Registers in the constructor and unregisters in the destructor, so the processor never
        // keeps a listener that has been destroyed.
        explicit HostRecorder (MyPluginAudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~HostRecorder() override { processor.removeListener (this); }

        // Only the parameter ID is logged, not the value, so tests compare the order of events
        // without depending on float rounding.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { log.add ("set " + idOf (index)); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { log.add ("begin " + idOf (index)); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { log.add ("end " + idOf (index)); }

        juce::String idOf (int index) const
        {
            // A parameter that has no string ID is logged as "#" followed by its index, for
            // example "#3", so the log never holds an empty name.
            if (auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
                return p->paramID;

            return "#" + juce::String (index);
        }

        MyPluginAudioProcessor& processor;
        juce::StringArray log;
    };

    /** A press on a handle's centre, drag steps by offsets from the press, and the release. */
    class HandleDrag
    {
    public:
        // The press lands at (7, 7) in the handle's own coordinates, the centre of its 15 x 15
        // bounds, and grab stores that same point in pad coordinates.
        explicit HandleDrag (XyPadADSR::Thumb& thumb)
            : handle (thumb), mouse (thumb), grab (thumb.getPosition() + juce::Point<int> (7, 7))
        {
            mouse.down ({ 7.0f, 7.0f });
        }

        HandleDrag& by (int dx, int dy)
        {
            // The mouse stays where it is while the handle moves under it.
            const auto inPad = grab + juce::Point<int> (dx, dy);
            // The handle has usually moved since the last step, so the target point in the pad is
            // converted into the handle's current coordinates. For example, grab (22, 97) and by
            // (16, 0) give the pad point (38, 97); with the handle now at (16, 90), the event
            // position is (22, 7).
            mouse.drag ((inPad - handle.getPosition()).toFloat());
            return *this;
        }

        // The release uses the press point, so Mouse reports it as not dragged.
        void release() { mouse.up ({ 7.0f, 7.0f }); }

    private:
        XyPadADSR::Thumb& handle;
        Mouse mouse;
        juce::Point<int> grab;
    };

    struct Values
    {
        float hold, attack, decay, sustain, release;
    };

    class EnvelopePad : public ::testing::Test
    {
    protected:
        // Writes all five values first and lays out afterwards, so handle positions come from the
        // complete set of values.
        void place (Values v, int width = 270)
        {
            setPlain ("EG1_HOLD", v.hold);
            setPlain ("EG1_ATTACK", v.attack);
            setPlain ("EG1_DECAY", v.decay);
            setPlain ("EG1_SUSTAIN", v.sustain);
            setPlain ("EG1_RELEASE", v.release);

            pad.setBounds (0, 0, width, 105);
            // resized() is called explicitly because setBounds with an unchanged size, as in
            // repeated place calls, would not lay the handles out again.
            pad.resized();
            // Clearing the log here means each test sees only the events it causes itself, not the
            // five writes above.
            host.log.clear();
        }

        void SetUp() override
        {
            // Axis values 0 to 4 map one-to-one onto the five boxes, so text(axis) reads the
            // editor registered for that axis.
            for (int axis = 0; axis < 5; ++axis)
                pad.registerTextEditor (&boxes[(size_t) axis], (XyPadADSR::Axis) axis);

            place ({ 0, 0, 0, 0, 0 });
        }

        void TearDown() override
        {
            for (auto& box : boxes)
                pad.deregisterTextEditor (&box);
        }

        void setPlain (const juce::String& id, float plain)
        {
            // Parameters take normalised values, so a plain value is divided by 1023; for example,
            // 511 is sent as about 0.4995.
            processor.apvts.getParameter (id)->setValueNotifyingHost (plain / 1023.0f);
        }

        float plain (const juce::String& id) { return processor.apvts.getRawParameterValue (id)->load(); }
        juce::String text (XyPadADSR::Axis axis) const { return boxes[(size_t) axis].getText(); }

        // Members are built in this order and destroyed in reverse, so the pad and editors go
        // before the recorder, and the recorder before the processor it listens to.
        MyPluginAudioProcessor processor;
        HostRecorder host { processor };
        std::array<juce::TextEditor, 5> boxes;
        // The second argument selects the envelope; 0 writes the EG1_ parameters.
        XyPadADSR pad { &processor, 0 };
    };
} // namespace

//==============================================================================
TEST_F (EnvelopePad, HandlesArePlacedFromTheValues)
{
    struct Case
    {
        const char* name;
        Values values;
        int width;
        juce::Point<int> hold, attack, decaySustain, release;
    };

    // Hold x is hold x 53 / 1023, attack x is hold x plus attack x 53 / 1023, decay x is attack x
    // + 15 + decay x 53 / 1023, and y is 90 minus sustain x 90 / 1023. For example, hold 511 puts
    // the hold handle at 26, and sustain 511 gives y 45.
    const Case cases[] = {
        { "all zero", { 0, 0, 0, 0, 0 }, 270, { 0, 90 }, { 0, 0 }, { 15, 90 }, { 255, 90 } },
        { "long hold, full sustain", { 1023, 0, 511, 1023, 0 }, 270, { 53, 90 }, { 53, 0 }, { 94, 0 }, { 255, 0 } },
        // The release handle follows the right edge: W - 15 - 68 x release / 1023.
        { "wider pad", { 511, 1023, 1023, 511, 1023 }, 300, { 26, 90 }, { 79, 0 }, { 147, 45 }, { 217, 45 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        place (c.values, c.width);

        EXPECT_EQ (pad.holdThumb.getBounds(), juce::Rectangle<int> (c.hold.x, c.hold.y, 15, 15));
        EXPECT_EQ (pad.attackThumb.getBounds(), juce::Rectangle<int> (c.attack.x, c.attack.y, 15, 15));
        EXPECT_EQ (pad.decaySustainThumb.getBounds(), juce::Rectangle<int> (c.decaySustain.x, c.decaySustain.y, 15, 15));
        EXPECT_EQ (pad.releaseThumb.getBounds(), juce::Rectangle<int> (c.release.x, c.release.y, 15, 15));
    }

    // The log was cleared inside place, so an empty log shows that none of the layouts wrote back
    // to the host.
    EXPECT_TRUE (host.log.isEmpty()) << "placing the handles writes no parameter";
}

TEST_F (EnvelopePad, HoldHandleSetsTheHoldTime)
{
    struct Case
    {
        int dx, dy;
        int expectedX;
        float expectedHold;
        const char* expectedText;
    };

    // HOLD = x * 1023 / 53, stored on whole steps; text (int) (x * 99.9 / 53).
    const Case cases[] = { { 53, 0, 53, 1023.0f, "99" },
                           { 16, 0, 16, 309.0f, "30" },
                           { 90, 0, 53, 1023.0f, "99" },
                           { -30, -40, 0, 0.0f, "0" },
                           { 20, -60, 20, 386.0f, "37" } };

    // Every case starts from all-zero values so each drag begins at x 0; the handle's y stays 90
    // whatever the vertical offset.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.dx) + ", " + juce::String (c.dy));
        place ({ 0, 0, 0, 0, 0 });

        HandleDrag (pad.holdThumb).by (c.dx, c.dy).release();

        EXPECT_EQ (pad.holdThumb.getPosition(), juce::Point<int> (c.expectedX, 90));
        EXPECT_FLOAT_EQ (plain ("EG1_HOLD"), c.expectedHold);
        EXPECT_EQ (text (XyPadADSR::holdAxis), c.expectedText);
        // A single drag step gives exactly one set between one begin and one end.
        EXPECT_EQ (host.log, juce::StringArray ({ "begin EG1_HOLD", "set EG1_HOLD", "end EG1_HOLD" }));
    }
}

TEST_F (EnvelopePad, HoldUpdaterRewritesTheTextFromTheStoredValue)
{
    HandleDrag (pad.holdThumb).by (16, 0).release();
    ASSERT_EQ (text (XyPadADSR::holdAxis), "30");

    // The stored 309 reads back as 309 x 99 / 1023 = 29.
    host.log.clear();
    // The updater reads the stored value back; the handle keeps its x of 16 because 309 x 53 /
    // 1023 is about 16.01.
    pad.updateHoldThumb();
    EXPECT_EQ (text (XyPadADSR::holdAxis), "29");
    EXPECT_EQ (pad.holdThumb.getX(), 16);
    EXPECT_TRUE (host.log.isEmpty());
}

TEST_F (EnvelopePad, HoldHandleCarriesAttackAndDecayAlong)
{
    // Attack 511 puts the attack handle at 26, and decay 511 puts the decay handle at 26 + 15 + 26
    // = 67.
    place ({ 0, 511, 511, 0, 0 });
    ASSERT_EQ (pad.attackThumb.getX(), 26);
    ASSERT_EQ (pad.decaySustainThumb.getX(), 67);

    HandleDrag (pad.holdThumb).by (10, 0).release();

    // Both later handles shift by the same 10 pixels while their own values stay at 511, because
    // the log shows only hold being written.
    EXPECT_EQ (pad.holdThumb.getX(), 10);
    EXPECT_EQ (pad.attackThumb.getX(), 36);
    EXPECT_EQ (pad.decaySustainThumb.getX(), 77);
    EXPECT_FLOAT_EQ (plain ("EG1_ATTACK"), 511.0f);
    EXPECT_FLOAT_EQ (plain ("EG1_DECAY"), 511.0f);
    EXPECT_EQ (host.log, juce::StringArray ({ "begin EG1_HOLD", "set EG1_HOLD", "end EG1_HOLD" }));
}

TEST_F (EnvelopePad, AttackHandleSetsTheAttackTimeWithinItsStage)
{
    place ({ 511, 0, 0, 0, 0 });
    ASSERT_EQ (pad.holdThumb.getX(), 26);

    // 27 pixels right of the hold handle: 27 x 99 / 53 = 50.
    HandleDrag (pad.attackThumb).by (27, 30).release();
    // The vertical offset is ignored: the attack handle always sits at the top, y 0.
    EXPECT_EQ (pad.attackThumb.getPosition(), juce::Point<int> (53, 0));
    EXPECT_EQ (text (XyPadADSR::attackAxis), "50");
    // With decay at 0, the decay handle sits exactly one handle width right of the attack handle.
    EXPECT_EQ (pad.decaySustainThumb.getX(), 53 + 15 + 0);
    EXPECT_EQ (host.log, juce::StringArray ({ "begin EG1_ATTACK", "set EG1_ATTACK", "end EG1_ATTACK" }));

    // Never left of the hold handle, never more than 53 pixels right of it.
    HandleDrag (pad.attackThumb).by (-80, 0).release();
    EXPECT_EQ (pad.attackThumb.getX(), 26);
    EXPECT_EQ (text (XyPadADSR::attackAxis), "0");
    EXPECT_FLOAT_EQ (plain ("EG1_ATTACK"), 0.0f);

    HandleDrag (pad.attackThumb).by (200, 0).release();
    EXPECT_EQ (pad.attackThumb.getX(), 26 + 53);
    EXPECT_EQ (text (XyPadADSR::attackAxis), "99");
}

TEST_F (EnvelopePad, AttackHandleStaysInItsAreaAfterAFullLeftDragBehindAFractionalHold)
{
    // HOLD 500 puts the hold handle at 25.9, drawn on pixel 25, where the attack area begins.
    place ({ 500, 300, 300, 511, 300 });
    ASSERT_EQ (pad.holdThumb.getX(), 25);

    HandleDrag (pad.attackThumb).by (-80, 0).release();
    ASSERT_EQ (pad.attackThumb.getX(), 25);
    EXPECT_FLOAT_EQ (plain ("EG1_ATTACK"), 0.0f);
    // A negative attackWidth here would leave the attack handle behind the hold handle on the next
    // hold drag.
    EXPECT_GE (pad.attackWidth, 0.0);

    // The next hold drag carries the attack handle along on top of it, not a pixel behind.
    HandleDrag (pad.holdThumb).by (10, 0).release();
    ASSERT_EQ (pad.holdThumb.getX(), 35);
    EXPECT_EQ (pad.attackThumb.getX(), 35);
    // decayWidth is truncated the same way the handle position is, so fractional widths keep this
    // check exact.
    EXPECT_EQ (pad.decaySustainThumb.getX(), 35 + 15 + (int) pad.decayWidth);

    // The curve rises straight from the hold handle to the attack handle: nothing left of the line.
    const auto image = paint (pad);
    // 7 is half the handle width, so this is the x where the vertical attack line is drawn.
    const auto lineX = pad.holdThumb.getX() + 7;

    for (const auto y : { 20, 50, 80 })
    {
        SCOPED_TRACE (y);
        EXPECT_TRUE (pixelIsClear (image, lineX - 2, y));
        EXPECT_FALSE (pixelIsClear (image, lineX, y));
    }
}

TEST_F (EnvelopePad, DecaySustainHandleSetsBothInsideOpenGestures)
{
    HandleDrag drag (pad.decaySustainThumb);

    // Top of the pad: full sustain; the release handle follows the height.
    drag.by (20, -90);
    // Starting from (15, 90), the offset (20, -90) lands at (35, 0): decay 20 x 1023 / 53 is about
    // 386, with text "37", and sustain at the top is 1023.
    EXPECT_EQ (pad.decaySustainThumb.getPosition(), juce::Point<int> (35, 0));
    EXPECT_EQ (pad.releaseThumb.getPosition(), juce::Point<int> (255, 0));
    EXPECT_EQ (text (XyPadADSR::decayAxis), "37");
    EXPECT_EQ (text (XyPadADSR::sustainAxis), "99");
    EXPECT_FLOAT_EQ (plain ("EG1_DECAY"), 386.0f);
    EXPECT_FLOAT_EQ (plain ("EG1_SUSTAIN"), 1023.0f);

    // Bottom of its range, and clamped to its stage on the right.
    drag.by (200, 300);
    // The offset (200, 300) is clamped to the stage's right end, 15 + 53 = 68, and to the bottom,
    // y 90.
    EXPECT_EQ (pad.decaySustainThumb.getPosition(), juce::Point<int> (15 + 53, 90));
    EXPECT_EQ (pad.releaseThumb.getY(), 90);
    EXPECT_EQ (text (XyPadADSR::sustainAxis), "0");
    EXPECT_FLOAT_EQ (plain ("EG1_SUSTAIN"), 0.0f);
    EXPECT_FLOAT_EQ (plain ("EG1_DECAY"), 1023.0f);

    // Copied before the release so the test can see which gestures were open during the drag.
    const auto idsOpen = processor.gestureParameterIds;
    drag.release();

    EXPECT_EQ (idsOpen, juce::StringArray ({ "EG1_DECAY", "EG1_SUSTAIN" }));
    EXPECT_TRUE (processor.gestureParameterIds.isEmpty());
    // Both gestures are begun before the first write and ended only at release; each drag step
    // writes decay and then sustain.
    EXPECT_EQ (host.log, juce::StringArray ({ "begin EG1_DECAY", "begin EG1_SUSTAIN",
                                              "set EG1_DECAY", "set EG1_SUSTAIN",
                                              "set EG1_DECAY", "set EG1_SUSTAIN",
                                              "end EG1_DECAY", "end EG1_SUSTAIN" }));
}

TEST_F (EnvelopePad, ReleaseHandleSetsTheReleaseTimeFromTheRightEdge)
{
    struct Case
    {
        int dx;
        int expectedX;
        float expectedRelease;
        const char* expectedText;
    };

    // Its area is the last 83 pixels: x from W - 83 (1023, "99") to W - 15 (0, "0").
    const Case cases[] = { { 10, 255, 0.0f, "0" }, { -68, 187, 1023.0f, "99" }, { -200, 187, 1023.0f, "99" }, { -34, 221, 511.0f, "49" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dx);
        place ({ 0, 0, 0, 0, 0 });

        // The release handle starts at 255; an offset of -34 gives 221, which is 34 x 1023 / 68,
        // about 511, with text "49". The vertical offset leaves y at 90 because sustain is 0.
        HandleDrag (pad.releaseThumb).by (c.dx, -40).release();
        EXPECT_EQ (pad.releaseThumb.getPosition(), juce::Point<int> (c.expectedX, 90));
        EXPECT_FLOAT_EQ (plain ("EG1_RELEASE"), c.expectedRelease);
        EXPECT_EQ (text (XyPadADSR::releaseAxis), c.expectedText);
        EXPECT_EQ (host.log, juce::StringArray ({ "begin EG1_RELEASE", "set EG1_RELEASE", "end EG1_RELEASE" }));
    }
}

TEST_F (EnvelopePad, GesturesAreOpenedAndClosedOnlyOnce)
{
    // A gesture that is already open is not begun again, and one closed meanwhile is not ended twice.
    processor.beginParameterGesture ("EG1_HOLD");

    HandleDrag drag (pad.holdThumb);
    drag.by (5, 0);
    // The drag joins the gesture already open instead of opening a second one.
    EXPECT_EQ (processor.gestureParameterIds, juce::StringArray ({ "EG1_HOLD" }));

    processor.endParameterGesture ("EG1_HOLD");
    drag.release();

    // The only begin and end logged are the processor's own calls, so neither the drag nor its
    // release added one.
    EXPECT_EQ (host.log, juce::StringArray ({ "begin EG1_HOLD", "set EG1_HOLD", "end EG1_HOLD" }));
    EXPECT_TRUE (processor.gestureParameterIds.isEmpty());
}

TEST_F (EnvelopePad, UpdatersMoveHandlesAndTextsWithoutWriting)
{
    setPlain ("EG1_SUSTAIN", 1023.0f);
    setPlain ("EG1_ATTACK", 1023.0f);
    setPlain ("EG1_RELEASE", 1023.0f);
    host.log.clear();

    pad.updateSustainThumb();
    // Only the decay handle's height changes here; its x stays at 15 until updateAttackThumb moves
    // the attack handle.
    EXPECT_EQ (pad.decaySustainThumb.getPosition(), juce::Point<int> (15, 0));
    EXPECT_EQ (pad.releaseThumb.getY(), 0);
    EXPECT_EQ (text (XyPadADSR::sustainAxis), "99");

    pad.updateAttackThumb();
    EXPECT_EQ (pad.attackThumb.getX(), 53);
    EXPECT_EQ (pad.decaySustainThumb.getPosition(), juce::Point<int> (53 + 15, 0));
    EXPECT_EQ (text (XyPadADSR::attackAxis), "99");

    pad.updateReleaseThumb();
    // Release 1023 places the handle at the far left of its area, 270 - 15 - 68 = 187.
    EXPECT_EQ (pad.releaseThumb.getPosition(), juce::Point<int> (270 - 15 - 68, 0));
    EXPECT_EQ (text (XyPadADSR::releaseAxis), "99");

    setPlain ("EG1_DECAY", 511.0f);
    host.log.clear();
    pad.updateDecayThumb();
    // Decay 511 adds 26 pixels after the attack handle and the 15-pixel handle width.
    EXPECT_EQ (pad.decaySustainThumb.getX(), 53 + 15 + 26);
    EXPECT_EQ (text (XyPadADSR::decayAxis), "49");

    EXPECT_TRUE (host.log.isEmpty());
}

TEST_F (EnvelopePad, OnlyTheFirstEditorOfAnAxisReceivesTexts)
{
    juce::TextEditor spare, stray;
    pad.registerTextEditor (&spare, XyPadADSR::holdAxis);
    // Axis 7 is outside the five axes, so this editor never receives text.
    pad.registerTextEditor (&stray, (XyPadADSR::Axis) 7);

    HandleDrag (pad.holdThumb).by (53, 0).release();
    EXPECT_EQ (text (XyPadADSR::holdAxis), "99");
    EXPECT_TRUE (spare.isEmpty());

    // Deregistering the first hold editor makes the spare the one that receives hold texts; the
    // deregistered box keeps its last text, "99".
    pad.deregisterTextEditor (&boxes[XyPadADSR::holdAxis]);
    HandleDrag (pad.holdThumb).by (-53, 0).release();
    EXPECT_EQ (spare.getText(), "0");
    EXPECT_EQ (text (XyPadADSR::holdAxis), "99");
    EXPECT_TRUE (stray.isEmpty());

    // With no editor left the drag still writes its parameter.
    pad.deregisterTextEditor (&spare);
    pad.deregisterTextEditor (&stray);
    HandleDrag (pad.holdThumb).by (53, 0).release();
    EXPECT_FLOAT_EQ (plain ("EG1_HOLD"), 1023.0f);
}

TEST_F (EnvelopePad, SecondEnvelopeWritesItsOwnParameters)
{
    // Envelope index 1 writes the EG2_ parameters, and the EG1_ values stay as they were.
    XyPadADSR second (&processor, 1);
    // setBounds on a new component changes its size, which triggers a layout without an explicit
    // resized call.
    second.setBounds (0, 0, 270, 105);
    host.log.clear();

    HandleDrag (second.releaseThumb).by (-68, 0).release();
    EXPECT_EQ (host.log, juce::StringArray ({ "begin EG2_RELEASE", "set EG2_RELEASE", "end EG2_RELEASE" }));
    EXPECT_FLOAT_EQ (plain ("EG2_RELEASE"), 1023.0f);
    EXPECT_FLOAT_EQ (plain ("EG1_RELEASE"), 0.0f);
}

//==============================================================================
TEST_F (EnvelopePad, PaintsHandleRingsOverTheCurve)
{
    // Sustain 511 gives the decay and release handles a y of 45, so no handle lies on a pad edge.
    place ({ 511, 1023, 1023, 511, 1023 });
    const auto image = paint (pad);

    // Ring points that no line crosses: below hold and decay, above attack and release.
    const auto below = [] (const juce::Component& c) { return c.getPosition() + juce::Point<int> (7, 13); };
    const auto above = [] (const juce::Component& c) { return c.getPosition() + juce::Point<int> (7, 1); };

    for (const auto& p : { below (pad.holdThumb), above (pad.attackThumb), below (pad.decaySustainThumb), above (pad.releaseThumb) })
        EXPECT_TRUE (pixelIs (image, p.x, p.y, accent, 16)) << p.toString();

    // The curve through the handle centres, and its tail along the bottom right.
    const auto centre = [] (const juce::Component& c) { return c.getPosition().toFloat() + juce::Point<float> (7.0f, 7.0f); };
    const auto holdToAttack = (centre (pad.holdThumb) + centre (pad.attackThumb)) * 0.5f;
    const auto sustainLevel = (centre (pad.decaySustainThumb) + centre (pad.releaseThumb)) * 0.5f;
    // A pixel counts as part of the line when it is mostly opaque and close to white once its
    // alpha is ignored, which allows for anti-aliased edges.
    const auto isLine = [&image] (juce::Point<float> p)
    {
        const auto c = image.getPixelAt ((int) p.x, (int) p.y);
        return c.getAlpha() > 150 && isNear (c.withAlpha (1.0f), white);
    };

    EXPECT_TRUE (isLine (holdToAttack));
    EXPECT_TRUE (isLine (sustainLevel));
    // The tail runs along the bottom, 7.5 pixels above the lower edge and 3 pixels from the right.
    EXPECT_TRUE (isLine ({ 270.0f - 3.0f, 105.0f - 7.5f }));

    // A clear background inside a 1-pixel white outline with rounded corners.
    EXPECT_TRUE (pixelIsClear (image, 135, 80));
    EXPECT_TRUE (isNear (image.getPixelAt (135, 0).withAlpha (1.0f), white));
    // The outline is semi-transparent, so its alpha is checked only against a low bound; the
    // corner pixel at (0, 0) stays clear because the corners are rounded.
    EXPECT_GT (image.getPixelAt (135, 0).getAlpha(), 60);
    EXPECT_TRUE (pixelIsClear (image, 0, 0));

    // A handle on its own is a hollow ring.
    const auto ring = paint (pad.holdThumb);
    EXPECT_TRUE (pixelIs (ring, 7, 1, accent));
    EXPECT_TRUE (pixelIs (ring, 1, 7, accent));
    EXPECT_TRUE (pixelIsClear (ring, 7, 7));
    EXPECT_TRUE (pixelIsClear (ring, 14, 14));
}
