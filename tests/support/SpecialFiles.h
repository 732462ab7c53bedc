#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Files that are not regular files, as they may stand in a preset folder: named pipes, sockets and
    links to devices, and a guard that keeps a test from hanging on a pipe that is opened as a file.
*/
namespace SpecialFiles
{
    /** Makes a named pipe with no writer at the file's place. */
    bool makePipe (const juce::File& file);

    /** A socket bound at the file's place while this lives; the place is removed with it. */
    class ScopedSocket final
    {
    public:
        explicit ScopedSocket (const juce::File& place);
        ~ScopedSocket();

        bool isBound() const noexcept   { return fd >= 0; }

    private:
        juce::File file;
        int fd = -1;

        JUCE_DECLARE_NON_COPYABLE (ScopedSocket)
    };

    /** What stands at the file's place, a link followed, asked without opening it: "pipe",
        "device" or "socket"; empty for a regular file, a folder or nothing.
    */
    juce::String kindOf (const juce::File& file);

    /** Runs the operation on the calling thread; if it has not finished within a bound far beyond
        any wait of its own, whatever waits on the pipes is let go on (each place that holds a pipe
        is opened for writing and closed again until the operation ends) and false is returned.
        Every pipe the operation may reach must be named.
    */
    bool finishesWithoutWaitingOn (const juce::Array<juce::File>& pipes, const std::function<void()>& operation);
} // namespace SpecialFiles
