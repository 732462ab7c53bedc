#include "editor/PresetPanel.h"

#include "BinaryData.h"

namespace
{
    std::unique_ptr<juce::Drawable> makeIcon (const char* data, int size)
    {
        return juce::Drawable::createFromImageData (data, (size_t) size);
    }

    /** Clears the edit flag for the span of one of the bar's own preset operations, so that the
        parameter changes of a load do not mark the preset as edited.
    */
    struct ScopedUnmarkedEdits
    {
        explicit ScopedUnmarkedEdits (PresetManager& pm) : presetManager (pm) { presetManager.markEdits = 0; }
        ~ScopedUnmarkedEdits() { presetManager.markEdits = 1; }

        PresetManager& presetManager;
    };
} // namespace

//==============================================================================
PresetPanel::PresetPanel (PresetManager& presetManagerToUse)
    : saveIcon (makeIcon (BinaryData::save_svg, BinaryData::save_svgSize))
    , nextIcon (makeIcon (BinaryData::right_svg, BinaryData::right_svgSize))
    , loadIcon (makeIcon (BinaryData::load_svg, BinaryData::load_svgSize))
    , previousIcon (makeIcon (BinaryData::left_svg, BinaryData::left_svgSize))
    , deleteIcon (makeIcon (BinaryData::delete_svg, BinaryData::delete_svgSize))
    , presetManager (presetManagerToUse)
    , safeThis (this)
{
    configureButton (saveButton, "Save");
    configureButton (deleteButton, "Delete");
    configureButton (previousButton, "<");
    configureButton (nextButton, ">");
    configureButton (loadButton, "Load");

    presetBox.setTextWhenNothingSelected ("No Preset Selected");
    presetBox.setWantsKeyboardFocus (false);
    presetBox.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    presetBox.addItemList (presetManager.getAllPresets(), 1);

    // A name marked before this bar was opened matches no entry: it is shown as free text.
    const auto& name = presetManager.currentPresetName;

    if (name.isNotEmpty() && name != entryText (presetManager.currentPresetIndex))
        presetBox.setText (name, juce::sendNotificationAsync);
    else
        presetBox.setSelectedId (presetManager.currentPresetIndex + 1, juce::dontSendNotification);

    addAndMakeVisible (presetBox);
    presetBox.addListener (this);
}

PresetPanel::~PresetPanel()
{
    for (auto* button : { &saveButton, &deleteButton, &previousButton, &nextButton, &loadButton })
    {
        button->removeListener (this);
        button->setLookAndFeel (nullptr);
    }

    presetBox.removeListener (this);

    // An open dialog closes without calling back.
    fileChooser.reset();
}

void PresetPanel::configureButton (juce::Button& button, const juce::String& buttonName)
{
    button.setName (buttonName);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    const std::tuple<juce::Button*, SVGButtonStyle*, juce::Drawable*> styles[] =
    {
        { &saveButton,     &saveButtonStyle,     saveIcon.get() },
        { &deleteButton,   &deleteButtonStyle,   deleteIcon.get() },
        { &previousButton, &previousButtonStyle, previousIcon.get() },
        { &nextButton,     &nextButtonStyle,     nextIcon.get() },
        { &loadButton,     &loadButtonStyle,     loadIcon.get() },
    };

    for (const auto& [target, style, icon] : styles)
    {
        if (target == &button)
        {
            style->svg = icon;
            button.setLookAndFeel (style);
        }
    }

    addAndMakeVisible (button);
    button.addListener (this);
}

//==============================================================================
void PresetPanel::paint (juce::Graphics&) {}

void PresetPanel::resized()
{
    const std::pair<juce::Component*, juce::Rectangle<int>> placements[] =
    {
        { &previousButton, {   0, 0,  40, 20 } },
        { &presetBox,      {  40, 0, 150, 20 } },
        { &nextButton,     { 190, 0,  40, 20 } },
        { &saveButton,     { 240, 0,  20, 20 } },
        { &loadButton,     { 270, 0,  20, 20 } },
        { &deleteButton,   { 300, 0,  20, 20 } },
    };

    for (const auto& [component, bounds] : placements)
        component->setBounds (bounds);
}

//==============================================================================
void PresetPanel::loadPresetList()
{
    presetBox.clear (juce::dontSendNotification);

    const auto names = presetManager.getAllPresets();
    presetBox.addItemList (names, 1);

    // The newest preset is selected, and loaded once the notification arrives.
    const auto n = names.size();
    presetBox.setSelectedId (n, juce::sendNotificationAsync);
    presetManager.currentPresetIndex = n - 1;
    presetManager.currentPresetName = names[n - 1];
}

void PresetPanel::comboBoxChanged (juce::ComboBox* box)
{
    const ScopedUnmarkedEdits unmarked (presetManager);

    if (box != &presetBox)
        return;

    const auto index = presetBox.getSelectedItemIndex();

    if (index >= 0)
    {
        presetManager.currentPresetIndex = index;
        presetManager.currentPresetName = entryText (index);
    }

    // An index outside a fresh listing gives the empty name, which loads nothing.
    presetManager.loadPreset (presetManager.getAllPresets()[index]);
}

void PresetPanel::buttonClicked (juce::Button* button)
{
    const ScopedUnmarkedEdits unmarked (presetManager);
    const auto names = presetManager.getAllPresets();
    const auto pattern = "*." + PresetManager::extension;

    if (button == &saveButton)
    {
        openFileDialog ({ "Please enter the name of the preset to save", PresetManager::defaultDirectory, pattern,
                          juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles },
                        [safe = safeThis] (const juce::File& chosen)
                        {
                            if (auto* panel = safe.getComponent())
                            {
                                // Saved into the preset folder, whichever folder was chosen; a cancel saves nothing.
                                panel->presetManager.savePreset (chosen.getFileNameWithoutExtension());
                                panel->loadPresetList();
                            }
                        });
    }
    else if (button == &previousButton)
    {
        stepBack (names);
    }
    else if (button == &nextButton)
    {
        stepForward (names);
    }
    else if (button == &deleteButton)
    {
        presetManager.deletePreset (presetManager.getCurrentPreset());
        loadPresetList();
    }
    else if (button == &loadButton)
    {
        openFileDialog ({ "Please select the preset to load", juce::File::getSpecialLocation (juce::File::userDesktopDirectory), pattern,
                          juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles },
                        [safe = safeThis] (const juce::File& chosen)
                        {
                            if (auto* panel = safe.getComponent())
                            {
                                panel->presetManager.importPreset (chosen.getFileNameWithoutExtension(), chosen);
                                panel->loadPresetList();
                            }
                        });
    }
}

// While edits are marked, currentPresetName matches no entry: the first press reloads the current
// preset rather than stepping away from it.
void PresetPanel::stepBack (const juce::StringArray& names)
{
    auto c = presetManager.currentPresetIndex;

    if (c > 0)
    {
        if (entryText (c) == presetManager.currentPresetName)
            --c;
    }
    else
    {
        c = 0;
    }

    presetBox.setSelectedItemIndex (c, juce::sendNotification);
    presetManager.currentPresetIndex = c;
    presetBox.setText (names[c], juce::dontSendNotification);
    presetManager.currentPresetName = names[c];
}

void PresetPanel::stepForward (const juce::StringArray& names)
{
    auto c = presetManager.currentPresetIndex;
    const auto last = names.size() - 1;

    if (c < last)
    {
        if (names[c] == presetManager.currentPresetName)
            ++c;

        presetBox.setSelectedItemIndex (c, juce::sendNotification);
    }
    else
    {
        // At the end the last entry is selected silently: marked edits stay.
        c = last;
        presetBox.setSelectedItemIndex (c, juce::dontSendNotification);
    }

    presetManager.currentPresetIndex = c;
    presetManager.currentPresetName = names[c];
    presetBox.setText (names[c], juce::dontSendNotification);
}

void PresetPanel::changeCurrentPresetName()
{
    // A run of edits marks the name once: the flag stays clear until the bar's next own operation.
    if (presetManager.markEdits.exchange (0) == 0)
        return;

    juce::MessageManager::callAsync ([safe = safeThis]
    {
        if (auto* panel = safe.getComponent())
        {
            auto& pm = panel->presetManager;
            pm.currentPresetName = panel->entryText (pm.currentPresetIndex) + " *";

            // The marked name matches no entry, so it shows as free text with nothing selected.
            panel->presetBox.setText (pm.currentPresetName, juce::dontSendNotification);
        }
    });
}

//==============================================================================
void PresetPanel::openFileDialog (const FileDialog& dialog, FileDialogResult onResult)
{
    if (showFileDialog != nullptr)
    {
        showFileDialog (dialog, std::move (onResult));
        return;
    }

    fileChooser = std::make_unique<juce::FileChooser> (dialog.title, dialog.startFolder, dialog.filePattern, true);
    fileChooser->launchAsync (dialog.flags, [onResult = std::move (onResult)] (const juce::FileChooser& chooser)
    {
        onResult (chooser.getResult());
    });
}

juce::String PresetPanel::entryText (int index) const
{
    return presetBox.getItemText (index);
}
