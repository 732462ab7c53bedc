#pragma once

#include "core/PresetManager.h"
#include "editor/ShowingState.h"
#include "widgets/SVGButton.h"
#include "widgets/StyleSheet.h"

/** The preset box's drawing: a name too long for the box is shortened before the edit mark, so
    that the mark stays in sight.
*/
class PresetBoxStyle final : public CustomLNF
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;

    /** The text that the box shows with the edit mark at its end; empty while it shows no mark.
        A name that merely ends like the mark is drawn as any other.
    */
    juce::String markedText;

    static constexpr const char* editMark = " *";
};

/** The preset bar: the list of preset files and icons to step back and forth, save, import and
    delete. It shows the preset manager's record of the sound in effect: the current preset's name,
    with " *" once the sound has been edited, and tells the user when an operation fails.
*/
class PresetPanel final : public juce::Component,
                          public juce::Button::Listener,
                          public juce::ComboBox::Listener,
                          private PresetManager::Listener
{
public:
    explicit PresetPanel (PresetManager& presetManagerToUse);
    ~PresetPanel() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;

    //==============================================================================
    void configureButton (juce::Button& button, const juce::String& buttonName);

    /** Refills the box from the preset folder, then loads the newest preset that loads. */
    void loadPresetList();

    //==============================================================================
    /** What the save or the load dialog is opened with. */
    struct FileDialog
    {
        juce::String title;
        juce::File startFolder;
        juce::String filePattern;
        int flags = 0;
    };

    /** Receives the file chosen in a dialog; an empty file when it was cancelled. */
    using FileDialogResult = std::function<void (const juce::File&)>;

    /** What the save and the load dialog do with the chosen file: a cancel (an empty file) changes
        nothing, and a failed save or import changes nothing but telling the user.
    */
    void saveChosenFile (const juce::File& chosen);
    void importChosenFile (const juce::File& chosen);

    /** Opens a dialog in place of the platform's file chooser when set (tests answer it directly). */
    std::function<void (const FileDialog&, FileDialogResult)> showFileDialog;

    /** Shows a failure in place of JUCE's alert window when set (tests read it directly). */
    std::function<void (const juce::String& title, const juce::String& message)> showMessageBox;

    //==============================================================================
    std::unique_ptr<juce::Drawable> saveIcon;
    SVGButtonStyle saveButtonStyle;
    std::unique_ptr<juce::Drawable> nextIcon;
    SVGButtonStyle nextButtonStyle;
    std::unique_ptr<juce::Drawable> loadIcon;
    SVGButtonStyle loadButtonStyle;
    std::unique_ptr<juce::Drawable> previousIcon;
    SVGButtonStyle previousButtonStyle;
    std::unique_ptr<juce::Drawable> deleteIcon;
    SVGButtonStyle deleteButtonStyle;
    PresetManager& presetManager;

    /** Whether the bar is on screen; the link reads it on the thread of a change. */
    ShowingState showingState { *this };

    juce::TextButton saveButton, deleteButton, previousButton, nextButton, loadButton;
    PresetBoxStyle presetBoxStyle;
    juce::ComboBox presetBox;
    std::unique_ptr<juce::FileChooser> fileChooser;

private:
    void currentPresetChanged() override;

    void openFileDialog (const FileDialog& dialog, FileDialogResult onResult);
    void tell (const juce::String& title, const juce::Result& failure);

    void stepBack();
    void stepForward();
    void step (int first, int direction);
    void pickEntry (int index);
    void loadNamed (const juce::String& name);
    void deleteCurrentPreset();

    void refill();
    void refillIfAnyEntryHasGone();
    void showCurrentPreset();
    void showFreeText (const juce::String& text);
    int indexOfEntry (const juce::String& name) const;
    juce::String entryText (int index) const;

    // Made on the message thread, so that other threads only ever copy it.
    juce::Component::SafePointer<PresetPanel> safeThis;
    juce::Component::SafePointer<juce::AlertWindow> messageBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPanel)
};
