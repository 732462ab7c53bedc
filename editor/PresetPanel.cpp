#include "editor/PresetPanel.h"

#include "BinaryData.h"
#include "core/UntrustedFile.h"

namespace
{
    std::unique_ptr<juce::Drawable> makeIcon (const char* data, int size)
    {
        return juce::Drawable::createFromImageData (data, (size_t) size);
    }
} // namespace

//==============================================================================
void PresetBoxStyle::drawLabel (juce::Graphics& g, juce::Label& label)
{
    drawLabelKeepingEnd (g, label, markedText.isNotEmpty() && label.getText() == markedText ? editMark : "");
}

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

    presetBox.setLookAndFeel (&presetBoxStyle);
    presetBox.setTextWhenNothingSelected ("No Preset Selected");
    presetBox.setWantsKeyboardFocus (false);
    presetBox.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // Opening the bar loads nothing: it shows the sound in effect, which a restored state may have set.
    refill();
    showCurrentPreset();

    addAndMakeVisible (presetBox);
    presetBox.addListener (this);
    presetManager.addListener (this);
}

PresetPanel::~PresetPanel()
{
    presetManager.removeListener (this);

    for (auto* button : { &saveButton, &deleteButton, &previousButton, &nextButton, &loadButton })
    {
        button->removeListener (this);
        button->setLookAndFeel (nullptr);
    }

    presetBox.removeListener (this);
    presetBox.setLookAndFeel (nullptr);

    // An open dialog closes without calling back; an open message box goes with the bar it names.
    fileChooser.reset();
    delete messageBox.getComponent();
}

void PresetPanel::configureButton (juce::Button& button, const juce::String& buttonName)
{
    button.setName (buttonName);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // A click leaves the keyboard focus where it was, so that Return or space never repeats it.
    button.setWantsKeyboardFocus (false);
    button.setMouseClickGrabsKeyboardFocus (false);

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
    step (presetBox.getNumItems() - 1, -1);
}

void PresetPanel::comboBoxChanged (juce::ComboBox* box)
{
    // Only the user's pick notifies (the bar itself selects silently): the picked entry loads by its name.
    if (box == &presetBox)
        if (const auto index = presetBox.getSelectedItemIndex(); index >= 0)
            pickEntry (index);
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
    else if (button == &previousButton)
    {
        stepBack();
    }
    else if (button == &nextButton)
    {
        stepForward();
    }
    else if (button == &deleteButton)
    {
        deleteCurrentPreset();
    }
}

void PresetPanel::saveChosenFile (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    // Saved into the preset folder, whichever folder was chosen. The sound is that preset now:
    // there is nothing to load.
    if (const auto saved = presetManager.savePreset (PresetManager::presetNameOf (chosen)); saved.failed())
        tell ("The preset could not be saved", saved);
    else
        refill();

    showCurrentPreset();
}

void PresetPanel::importChosenFile (const juce::File& chosen)
{
    if (chosen == juce::File())
        return;

    const auto name = PresetManager::presetNameOf (chosen);

    if (const auto imported = presetManager.importPreset (name, chosen); imported.failed())
    {
        tell ("The preset could not be imported", imported);
        showCurrentPreset();
        return;
    }

    // What was written is loaded, whichever preset was in effect, the one it replaced included.
    refill();
    loadNamed (name);
}

// While the preset is marked as edited, the first press reloads it rather than stepping away from
// it. The arrows step through the entries the box shows, which another program's save into the
// shared folder does not move.
void PresetPanel::stepBack()
{
    if (presetBox.getNumItems() == 0)
        return;

    const auto c = indexOfEntry (presetManager.getCurrentPreset());
    step (c > 0 ? (presetManager.isEdited() ? c : c - 1) : 0, -1);
}

void PresetPanel::stepForward()
{
    const auto last = presetBox.getNumItems() - 1;

    if (last < 0)
        return;

    const auto c = indexOfEntry (presetManager.getCurrentPreset());

    if (c == last)
    {
        // At the end nothing loads: the last entry stays in effect, and so do its edits and their mark.
        showCurrentPreset();
        return;
    }

    // With no entry for the sound in effect, the first entry is the next one.
    step (c < 0 ? 0 : (presetManager.isEdited() ? c : c + 1), 1);
}

void PresetPanel::step (int first, int direction)
{
    const auto current = indexOfEntry (presetManager.getCurrentPreset());

    // On to the nearest entry that loads; one that does not is stepped over without a word.
    for (int i = first; juce::isPositiveAndBelow (i, presetBox.getNumItems()); i += direction)
        if ((i == current && ! presetManager.isEdited()) || presetManager.loadPreset (entryText (i)))
            break;

    refillIfAnyEntryHasGone();
    showCurrentPreset();
}

void PresetPanel::pickEntry (int index)
{
    const auto name = entryText (index);

    if (name == presetManager.getCurrentPreset() && ! presetManager.isEdited())
    {
        showCurrentPreset();
        return;
    }

    loadNamed (name);
}

void PresetPanel::loadNamed (const juce::String& name)
{
    if (const auto loaded = presetManager.loadPreset (name); loaded.failed())
    {
        tell ("The preset could not be loaded", loaded);
        refillIfAnyEntryHasGone();
    }

    showCurrentPreset();
}

void PresetPanel::deleteCurrentPreset()
{
    const auto name = presetManager.getCurrentPreset();

    if (name.isEmpty())
        return;

    if (const auto deleted = presetManager.deletePreset (name); deleted.failed())
    {
        tell ("The preset could not be deleted", deleted);
        refill();
        showCurrentPreset();
        return;
    }

    loadPresetList();
}

//==============================================================================
void PresetPanel::currentPresetChanged()
{
    // A restored name that the box does not list may be a file made since the box was filled.
    if (const auto name = presetManager.getCurrentPreset(); name.isNotEmpty() && indexOfEntry (name) < 0)
        refill();

    showCurrentPreset();
}

void PresetPanel::refill()
{
    presetBox.clear (juce::dontSendNotification);
    presetBox.addItemList (presetManager.getAllPresets(), 1);
}

void PresetPanel::refillIfAnyEntryHasGone()
{
    // Gone too when a pipe or the like stands in its place: the list never shows one.
    for (int i = 0; i < presetBox.getNumItems(); ++i)
    {
        if (! UntrustedFile::isRegularFile (PresetManager::getPresetFile (entryText (i))))
        {
            refill();
            return;
        }
    }
}

void PresetPanel::showCurrentPreset()
{
    const auto name = presetManager.getCurrentPreset();
    const auto edited = presetManager.isEdited();

    // With no preset there is no name to mark: the box shows "No Preset Selected".
    presetBoxStyle.markedText = name.isNotEmpty() && edited ? name + PresetBoxStyle::editMark : juce::String();

    if (name.isEmpty())
        presetBox.setSelectedId (0, juce::dontSendNotification);
    else if (const auto index = indexOfEntry (name); index >= 0 && ! edited)
        presetBox.setSelectedItemIndex (index, juce::dontSendNotification);
    else
        showFreeText (edited ? presetBoxStyle.markedText : name);
}

void PresetPanel::showFreeText (const juce::String& text)
{
    // Written into the box's own text field with nothing selected: ComboBox::setText would select
    // an entry that reads the same, such as a preset "Bass *" for the marked "Bass".
    presetBox.setSelectedId (0, juce::dontSendNotification);

    for (auto* child : presetBox.getChildren())
        if (auto* field = dynamic_cast<juce::Label*> (child))
            field->setText (text, juce::dontSendNotification);

    presetBox.repaint();
}

int PresetPanel::indexOfEntry (const juce::String& name) const
{
    if (name.isNotEmpty())
        for (int i = 0; i < presetBox.getNumItems(); ++i)
            if (entryText (i) == name)
                return i;

    return -1;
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

void PresetPanel::tell (const juce::String& title, const juce::Result& failure)
{
    if (showMessageBox != nullptr)
    {
        showMessageBox (title, failure.getErrorMessage());
        return;
    }

    // One box at a time, centred on the editor that holds the bar, not on the bar at its edge; it
    // goes when the bar goes.
    delete messageBox.getComponent();

    juce::Component* over = findParentComponentOfClass<juce::AudioProcessorEditor>();

    if (over == nullptr)
        over = this;

    auto* box = new juce::AlertWindow (title, failure.getErrorMessage(), juce::MessageBoxIconType::WarningIcon, over);
    box->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    messageBox = box;
    box->enterModalState (true, nullptr, true);
}

juce::String PresetPanel::entryText (int index) const
{
    return presetBox.getItemText (index);
}
