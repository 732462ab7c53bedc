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

    // Opening the bar loads nothing: it shows the sound in effect, which a restored state may have set.
    refill();
    showCurrentPreset();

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
    refill();

    if (const auto n = presetBox.getNumItems(); n > 0)
        selectEntry (n - 1, true);
    else
        show ({}, false);
}

void PresetPanel::comboBoxChanged (juce::ComboBox* box)
{
    // Only the user's pick notifies (the bar itself selects silently): the picked entry loads by its name.
    if (box != &presetBox)
        return;

    const auto index = presetBox.getSelectedItemIndex();

    if (index >= 0 && loadEntry (index))
        show (entryText (index), false);
}

void PresetPanel::buttonClicked (juce::Button* button)
{
    const auto pattern = "*." + PresetManager::extension;

    if (button == &saveButton)
    {
        openFileDialog ({ "Please enter the name of the preset to save", PresetManager::defaultDirectory, pattern,
                          juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles },
                        [safe = safeThis] (const juce::File& chosen)
                        {
                            if (auto* panel = safe.getComponent())
                                panel->saveChosenFile (chosen);
                        });
    }
    else if (button == &loadButton)
    {
        openFileDialog ({ "Please select the preset to load", juce::File::getSpecialLocation (juce::File::userDesktopDirectory), pattern,
                          juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles },
                        [safe = safeThis] (const juce::File& chosen)
                        {
                            if (auto* panel = safe.getComponent())
                                panel->importChosenFile (chosen);
                        });
    }
    else
    {
        const ScopedUnmarkedEdits unmarked (presetManager);

        if (button == &previousButton)
            stepBack();
        else if (button == &nextButton)
            stepForward();
        else if (button == &deleteButton)
            deleteShownPreset();
    }
}

void PresetPanel::saveChosenFile (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    // Saved into the preset folder, whichever folder was chosen. The sound is that preset now:
    // there is nothing to load.
    const auto name = PresetManager::presetNameOf (chosen);

    if (! presetManager.savePreset (name))
        return;

    refill();
    show (name, false);
}

void PresetPanel::importChosenFile (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    const auto name = PresetManager::presetNameOf (chosen);

    if (! presetManager.importPreset (name, chosen))
        return;

    refill();

    if (const auto index = indexOfEntry (name); index >= 0)
        selectEntry (index, true);
    else
        showCurrentPreset();
}

// While edits are marked, currentPresetName matches no entry: the first press reloads the current
// preset rather than stepping away from it. The arrows step through the entries the box shows, which
// another program's save into the shared folder does not move.
void PresetPanel::stepBack()
{
    if (presetBox.getNumItems() == 0)
        return;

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

    selectEntry (c, true);
}

void PresetPanel::stepForward()
{
    const auto last = presetBox.getNumItems() - 1;

    if (last < 0)
        return;

    auto c = presetManager.currentPresetIndex;

    if (c < 0)
    {
        // The sound in effect has no entry: the first one is the next.
        selectEntry (0, true);
    }
    else if (c < last)
    {
        if (entryText (c) == presetManager.currentPresetName)
            ++c;

        selectEntry (c, true);
    }
    else
    {
        // At the end the last entry is selected silently: marked edits stay.
        selectEntry (last, false);
    }
}

void PresetPanel::deleteShownPreset()
{
    if (shownPreset.isEmpty())
        return;

    if (presetManager.deletePreset (shownPreset))
    {
        loadPresetList();
    }
    else
    {
        // Gone already, perhaps deleted by another program: nothing else changes.
        refill();
        showCurrentPreset();
    }
}

//==============================================================================
void PresetPanel::refill()
{
    presetBox.clear (juce::dontSendNotification);
    presetBox.addItemList (presetManager.getAllPresets(), 1);
}

void PresetPanel::showCurrentPreset()
{
    const auto current = presetManager.getCurrentPreset();
    show (current, current.isNotEmpty() && presetManager.currentPresetName == current + " *");
}

void PresetPanel::show (const juce::String& name, bool marked)
{
    shownPreset = name;
    presetManager.currentPresetIndex = indexOfEntry (name);
    presetManager.currentPresetName = marked ? name + " *" : name;

    // Shown without the mark, the name is marked again by the next edit.
    if (! marked)
        presetManager.markEdits = 1;

    // A marked name, or one without an entry, shows as free text with nothing selected.
    if (! marked && presetManager.currentPresetIndex >= 0)
        presetBox.setSelectedItemIndex (presetManager.currentPresetIndex, juce::dontSendNotification);
    else
        presetBox.setText (presetManager.currentPresetName, juce::dontSendNotification);
}

bool PresetPanel::loadEntry (int index)
{
    const ScopedUnmarkedEdits unmarked (presetManager);

    if (presetManager.loadPreset (entryText (index)))
        return true;

    // The file has gone or holds no preset: the box goes back to the sound in effect, and the list
    // to what the folder holds now.
    refill();
    showCurrentPreset();
    return false;
}

void PresetPanel::selectEntry (int index, bool loadIfNotSelected)
{
    if (loadIfNotSelected && presetBox.getSelectedItemIndex() != index && ! loadEntry (index))
        return;

    show (entryText (index), false);
}

int PresetPanel::indexOfEntry (const juce::String& name) const
{
    if (name.isNotEmpty())
        for (int i = 0; i < presetBox.getNumItems(); ++i)
            if (entryText (i) == name)
                return i;

    return -1;
}

void PresetPanel::changeCurrentPresetName()
{
    // A run of edits marks the name once: the flag stays clear until the bar's next own operation.
    if (presetManager.markEdits.exchange (0) == 0)
        return;

    juce::MessageManager::callAsync ([safe = safeThis]
    {
        // With no preset shown there is no name to mark.
        if (auto* panel = safe.getComponent(); panel != nullptr && panel->shownPreset.isNotEmpty())
            panel->show (panel->shownPreset, true);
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
