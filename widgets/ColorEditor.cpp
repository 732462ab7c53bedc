/*
 * Edits a list of named colours with a colour selector, a combo box that picks the entry, and
 * buttons that save or load presets as XML. Picking an item copies the entry's colour into the
 * selector, and a selector change writes back to the entry's colour through its pointer. Save and
 * load open an asynchronous file dialog, and its result comes back through saveChosenFile or
 * loadChosenFile. Loading overwrites colours in place and then rebuilds the combo box, keeping the
 * previous selection.
 */
#include "widgets/ColorEditor.h"

#include "core/UntrustedValue.h"
#include "core/UntrustedXml.h"

namespace
{
    const char* const rootTag = "Colour";
    const char* const entryTag = "NamedColour";
} // namespace

const juce::String ColorEditorComponent::extension (".xml");
// The desktop folder is both the dialog's starting folder and the only place saveColours writes
// to.
const juce::File ColorEditorComponent::defaultDirectory (juce::File::getSpecialLocation (juce::File::userDesktopDirectory));

//==============================================================================
ColorEditorComponent::ColorEditorComponent (const juce::Array<NamedColour>& coloursToEdit)
    : namedColours (coloursToEdit)
{
    addAndMakeVisible (colourSelector);
    addAndMakeVisible (colourBox);
    addAndMakeVisible (saveColoursButton);
    addAndMakeVisible (loadColoursButton);

    colourSelector.addChangeListener (this);
    // The change listener is the only one removed in the destructor.
    colourBox.addListener (this);
    saveColoursButton.addListener (this);
    loadColoursButton.addListener (this);

    refillColourBox();
    setSize (320, 320);
}

ColorEditorComponent::~ColorEditorComponent()
{
    colourSelector.removeChangeListener (this);
}

//==============================================================================
void ColorEditorComponent::paint (juce::Graphics&) {}

void ColorEditorComponent::resized()
{
    colourSelector.setBounds (10, 10, 300, 200);
    colourBox.setBounds (10, 220, 300, 30);
    saveColoursButton.setBounds (10, 280, 100, 30);
    loadColoursButton.setBounds (130, 280, 100, 30);
}

//==============================================================================
NamedColour* ColorEditorComponent::selectedEntry()
{
    // With nothing selected the first entry is the one edited.
    const auto id = colourBox.getSelectedId();
    // Combo box IDs are the entry index + 1, so an ID of 3 means entry 2. The ID 0 means no
    // selection and maps to entry 0, and an empty list gives null.
    const auto index = id == 0 ? 0 : id - 1;

    if (! juce::isPositiveAndBelow (index, namedColours.size()))
        return nullptr;

    return &namedColours.getReference (index);
}

void ColorEditorComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &colourBox)
        return;

    // The selector is updated only when the entry has a colour and that colour differs from the
    // one shown.
    if (auto* entry = selectedEntry(); entry != nullptr && entry->colour != nullptr)
        if (*entry->colour != colourSelector.getCurrentColour())
            colourSelector.setCurrentColour (*entry->colour);
}

void ColorEditorComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &colourSelector)
        return;

    // Writes through the entry's pointer, so the caller's colour changes too, not a copy of it.
    if (auto* entry = selectedEntry(); entry != nullptr && entry->colour != nullptr)
        *entry->colour = colourSelector.getCurrentColour();
}

void ColorEditorComponent::buttonClicked (juce::Button* button)
{
    const auto pattern = "*" + extension;

    if (button == &saveColoursButton)
    {
        // The chooser is kept in a member because an asynchronous dialog has to stay alive until
        // its callback runs; a new click replaces the old one.
        colourFileChooser = std::make_unique<juce::FileChooser> ("Please enter the name of the preset to save",
                                                                 defaultDirectory, pattern);
        colourFileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                                        [this] (const juce::FileChooser& chooser) { saveChosenFile (chooser.getResult()); });
    }
    else if (button == &loadColoursButton)
    {
        colourFileChooser = std::make_unique<juce::FileChooser> ("Please select the colour preset to load",
                                                                 defaultDirectory, pattern);
        colourFileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                        [this] (const juce::FileChooser& chooser) { loadChosenFile (chooser.getResult()); });
    }
}

void ColorEditorComponent::saveChosenFile (const juce::File& chosen)
{
    // The folder picked in the dialog is not used: the file always goes to the desktop folder.
    saveColours (chosen.getFileNameWithoutExtension());
}

void ColorEditorComponent::loadChosenFile (const juce::File& chosen)
{
    // The file name without its extension only has to be non-empty; the full path is the file that
    // is actually read.
    loadColours (chosen.getFileNameWithoutExtension(), chosen.getFullPathName());
}

//==============================================================================
void ColorEditorComponent::saveColours (const juce::String& name)
{
    if (name.isEmpty())
        return;

    juce::XmlElement root (rootTag);

    for (const auto& entry : namedColours)
    {
        auto* child = root.createNewChildElement (entryTag);
        child->setAttribute ("num", entry.num);
        child->setAttribute ("name", entry.name);

        // An entry with no colour pointer is saved without a colour attribute.
        if (entry.colour != nullptr)
            child->setAttribute ("colour", juce::String::toHexString ((int) entry.colour->getARGB()));
    }

    // For example, the name "dark" writes dark.xml in the desktop folder, replacing any file
    // already there.
    root.writeTo (defaultDirectory.getChildFile (name + extension));
}

void ColorEditorComponent::loadColours (const juce::String& name, const juce::String& path)
{
    if (name.isEmpty() || path.isEmpty())
        return;

    const juce::File file (path);

    if (! file.existsAsFile())
        return;

    // Stored before the box is cleared, so the same item can be selected again after the refill.
    const auto selectedId = colourBox.getSelectedId();

    // Nothing is changed unless the file parses and its root has the Colour tag; the box is still
    // rebuilt afterwards.
    if (const auto root = UntrustedXml::parseFile (file); root != nullptr && root->hasTagName (rootTag))
    {
        // Matched by position first and by number second.
        auto i = 0;

        for (auto* child : root->getChildIterator())
        {
            // Children beyond the end of the list are counted but ignored, and an entry is
            // overwritten only when its num equals the child's num.
            if (i < namedColours.size())
            {
                auto& entry = namedColours.getReference (i);

                if (UntrustedValue::readInt (child->getStringAttribute ("num")) == entry.num && entry.colour != nullptr)
                    *entry.colour = juce::Colour ((juce::uint32) child->getStringAttribute ("colour").getHexValue32());
            }

            ++i;
        }
    }

    colourBox.clear (juce::sendNotificationAsync);
    refillColourBox();
    // The notification is asynchronous, so comboBoxChanged runs later and shows the reloaded
    // colour in the selector.
    colourBox.setSelectedId (selectedId, juce::sendNotificationAsync);
}

void ColorEditorComponent::refillColourBox()
{
    // Entries with empty names get no item, but every ID stays index + 1, so selectedEntry still
    // finds the right entry.
    for (int i = 0; i < namedColours.size(); ++i)
        if (namedColours.getReference (i).name.isNotEmpty())
            colourBox.addItem (namedColours.getReference (i).name, i + 1);
}
