#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** One colour that the colour-scheme editor edits; the colour itself lives elsewhere. */
struct NamedColour
{
    int num = 0;
    juce::String name;
    juce::Colour* colour = nullptr;
};

/** Edits a list of named colours with a colour selector and saves or loads them as an XML colour
    file in the desktop folder.
*/
class ColorEditorComponent final : public juce::Component
                                 , public juce::ChangeListener
                                 , public juce::ComboBox::Listener
                                 , public juce::Button::Listener
{
public:
    explicit ColorEditorComponent (const juce::Array<NamedColour>& coloursToEdit = {});
    ~ColorEditorComponent() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;

    //==============================================================================
    /** Writes every entry to defaultDirectory / name + extension; an empty name writes nothing. */
    void saveColours (const juce::String& name);

    /** Reads the entries' colours from an existing colour file, then refills the box. */
    void loadColours (const juce::String& name, const juce::String& path);

    /** What the choosers do with the file picked: only its name is used when saving. */
    void saveChosenFile (const juce::File& chosen);
    void loadChosenFile (const juce::File& chosen);

    //==============================================================================
    static const juce::String extension;
    static const juce::File defaultDirectory;

    juce::ColourSelector colourSelector;
    juce::Array<NamedColour> namedColours;
    juce::ComboBox colourBox;
    juce::TextButton saveColoursButton { "Save" };
    juce::TextButton loadColoursButton { "Load" };
    std::unique_ptr<juce::FileChooser> colourFileChooser;

private:
    NamedColour* selectedEntry();
    void refillColourBox();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorEditorComponent)
};
