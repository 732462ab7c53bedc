// Renders the whole editor, as the plug-in and as the standalone program shows it, to PNG files:
//   EditorScreenshots <folder>   writes <folder>/editor-plugin.png and <folder>/editor-standalone.png
#include "editor/PluginEditor.h"
#include "support/MessageLoop.h"
#include "support/PngFile.h"
#include "support/SynthEmulator.h"
#include "support/VirtualPorts.h"

namespace
{
    using MessageLoop::runPendingMessages;

    bool render (bool standalone, const juce::File& file)
    {
        MyPluginAudioProcessor::overrideStandaloneTest (standalone);

        auto processor = std::make_unique<MyPluginAudioProcessor>();
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        runPendingMessages();

        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

        editor.reset();
        processor.reset();
        MyPluginAudioProcessor::overrideStandaloneTest (std::nullopt);

        return TestImages::writePng (image, file);
    }
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: EditorScreenshots <folder>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;

    // A synthesizer on virtual ports, so that the port boxes show a device on any machine.
    ScopedVirtualPorts ports;
    SynthEmulator synth { ports.get() };

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    const auto ok = render (false, folder.getChildFile ("editor-plugin.png"))
                 && render (true, folder.getChildFile ("editor-standalone.png"));

    std::cout << (ok ? "wrote " : "failed to write ") << folder.getFullPathName() << "/editor-*.png\n";
    return ok ? 0 : 1;
}
