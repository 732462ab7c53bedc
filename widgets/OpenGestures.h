#pragma once

#include "core/PluginProcessor.h"

/** The change gestures that one control has begun and not yet ended. JUCE sends no mouse-up or
    drag end to a control that is destroyed during a drag, so whatever is still open here is ended
    when this goes: the host never keeps a parameter touched by a control that no longer exists.
*/
class OpenGestures final
{
public:
    explicit OpenGestures (MyPluginAudioProcessor& processorToUse)
        : processor (processorToUse)
    {
    }

    ~OpenGestures()
    {
        for (const auto& paramId : paramIds)
            processor.endParameterGesture (paramId);
    }

    /** Opens the gesture unless one is listed for the parameter already. */
    void begin (const juce::String& paramId)
    {
        processor.beginParameterGesture (paramId);
        paramIds.addIfNotAlreadyThere (paramId);
    }

    /** Closes the listed gesture of the parameter, if there is one. */
    void end (const juce::String& paramId)
    {
        paramIds.removeString (paramId);
        processor.endParameterGesture (paramId);
    }

private:
    MyPluginAudioProcessor& processor;
    juce::StringArray paramIds;

    JUCE_DECLARE_NON_COPYABLE (OpenGestures)
};
