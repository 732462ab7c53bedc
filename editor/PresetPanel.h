#pragma once

#include "core/PresetManager.h"
#include "editor/ShowingState.h"
#include "widgets/SVGButton.h"

/** The preset bar: the list of preset files and icons to step back and forth, save, import and
    delete. Marks the current preset's name with " *" once a parameter has been edited.
*/
class PresetPanel final : public juce::Component,
                          public juce::Button::Listener,
                          public juce::ComboBox::Listener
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

    /** Refills the box from the preset folder, then selects and loads the newest preset. */
    void loadPresetList();

    /** Marks the current preset as edited. Any thread: it only clears the edit flag atomically
        and posts the change of the box's text to the message thread.
    */
    void changeCurrentPresetName();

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

    /** What the save and the load dialog do with the chosen file: a cancel (an empty file) and a
        failed save or import change nothing at all.
    */
    void saveChosenFile (const juce::File& chosen);
    void importChosenFile (const juce::File& chosen);

    /** Opens a dialog in place of the platform's file chooser when set (tests answer it directly). */
    std::function<void (const FileDialog&, FileDialogResult)> showFileDialog;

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
    juce::ComboBox presetBox;
    std::unique_ptr<juce::FileChooser> fileChooser;

private:
    void openFileDialog (const FileDialog& dialog, FileDialogResult onResult);
    void stepBack();
    void stepForward();
    void deleteShownPreset();

    void refill();
    void showCurrentPreset();
    void show (const juce::String& name, bool marked);
    bool loadEntry (int index);
    void selectEntry (int index, bool loadIfNotSelected);
    int indexOfEntry (const juce::String& name) const;
    juce::String entryText (int index) const;

    // The preset whose name the box shows, without the edit mark; empty when it shows none.
    juce::String shownPreset;

    // Made on the message thread, so that other threads only ever copy it.
    juce::Component::SafePointer<PresetPanel> safeThis;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPanel)
};
