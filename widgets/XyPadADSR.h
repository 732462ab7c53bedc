#pragma once

#include "core/PluginProcessor.h"
#include "widgets/OpenGestures.h"
#include "widgets/StyleSheet.h"

#include <mutex>

/** One envelope generator drawn as a curve with four handles: hold and attack set times, the
    decay/sustain handle sets the decay time and the sustain level, the release handle the release
    time. Dragging writes the parameters inside change gestures and the values, 0 to 99, into the
    registered value boxes; the thumb updaters follow changes made elsewhere and write no parameter.
*/
class XyPadADSR final : public juce::Component
                      , public juce::TextEditor::Listener
{
public:
    /** The value a registered text editor shows. */
    enum Axis : int
    {
        holdAxis = 0,
        attackAxis,
        decayAxis,
        sustainAxis,
        releaseAxis
    };

    /** A draggable handle; its role follows from which of the pad's four handles it is. */
    class Thumb final : public juce::Component
    {
    public:
        explicit Thumb (XyPadADSR* owner);

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        /** Called with the new position after a drag step and by the thumb updaters. */
        std::function<void (juce::Point<double>)> moved;

    private:
        enum class Role
        {
            hold,
            attack,
            decaySustain,
            release
        };

        Role getRole() const noexcept;
        juce::Point<int>& dragOrigin() noexcept;
        juce::Rectangle<int> getDragArea() const noexcept;
        void applyDrag (int x, int y);

        XyPadADSR* pad;
        juce::Point<int> holdOrigin, attackOrigin, decaySustainOrigin, releaseOrigin;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Thumb)
    };

    XyPadADSR (MyPluginAudioProcessor* processor, int egIndex);

    //==============================================================================
    void paint (juce::Graphics&) override;

    /** Places the four handles from the parameter values. */
    void resized() override;

    //==============================================================================
    /** Registers a value box for an axis; only the first box of an axis receives texts. */
    void registerTextEditor (juce::TextEditor* editor, Axis axis);

    /** Forgets every registration of the box; call it before the box is destroyed. */
    void deregisterTextEditor (juce::TextEditor* editor);

    //==============================================================================
    /** Re-read one parameter, move its handle and rewrite its text; no parameter is written. */
    void updateHoldThumb();
    void updateAttackThumb();
    void updateDecayThumb();
    void updateSustainThumb();
    void updateReleaseThumb();

    //==============================================================================
    static constexpr int thumbSize = 15;

    // First rows in Controllers of the five parameters; EG2's follow on the next row each.
    static constexpr int holdRow = 74;
    static constexpr int attackRow = 76;
    static constexpr int decayRow = 78;
    static constexpr int sustainRow = 80;
    static constexpr int releaseRow = 82;

    double holdX = 0.0;
    double attackWidth = 0.0;
    double decayWidth = 0.0;
    int stageWidth = 68;
    int padHeight = 105;
    MyPluginAudioProcessor* processor;
    const TController* activeController = nullptr;
    CustomLNF lnf;
    int egIndex;
    std::array<std::vector<juce::TextEditor*>, 5> editorLists;
    std::mutex editorListsLock;
    Thumb holdThumb { this };
    Thumb attackThumb { this };
    Thumb decaySustainThumb { this };
    Thumb releaseThumb { this };

private:
    /** The gestures of the handles' drags; a pad destroyed during a drag ends its gestures. */
    OpenGestures openGestures { *processor };

    /** The travel of a handle's left edge over one time stage, and of the sustain handle. */
    int timeTravel() const noexcept { return stageWidth - thumbSize; }
    int levelTravel() const noexcept { return padHeight - thumbSize; }

    const TController& rowFor (int firstRow) noexcept;
    juce::String paramIdFor (const char* suffix) const;

    void beginGesture (int firstRow);
    void endGesture (int firstRow);
    void writeParameter (int firstRow, double plainValue);
    float readPlainValue (int firstRow);

    juce::TextEditor* firstEditorOf (Axis axis);
    void writeText (Axis axis, int value);
    void updateText (Axis axis, int value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XyPadADSR)
};
