#pragma once

#include <juce_core/juce_core.h>

/** Reads files that come from outside: preset files, files to import, colour files.

    Any name in a folder may stand for a named pipe, a device or a socket, or be a link to one.
    JUCE's File takes a pipe for a file, and FileInputStream opens it as one: with no writer, the
    open never returns; a device may give bytes without end. Only a regular file (a link followed)
    is read here, and its kind is asked both before it is opened and of what was opened, so that
    nothing swapped in between is read either.
*/
namespace UntrustedFile
{
    /** What stands at a file's place, a link followed, asked without opening it. JUCE's
        File::isDirectory() is true for a socket and a block device as well.
    */
    enum class Kind
    {
        none,       // nothing, or a link that leads nowhere
        regular,
        folder,
        other       // a named pipe, a device or a socket
    };

    Kind kindOf (const juce::File& file);

    /** True for a regular file or a link to one; asked without opening it. */
    inline bool isRegularFile (const juce::File& file)     { return kindOf (file) == Kind::regular; }

    /** The whole content of a regular file of at most maxBytes; false, with nothing read, for any
        other kind of file, a larger one or one that cannot be read. Never waits on a pipe.
    */
    bool read (const juce::File& file, int maxBytes, juce::MemoryBlock& content);
} // namespace UntrustedFile
