#include "core/UntrustedFile.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace UntrustedFile
{
   #if JUCE_WINDOWS
    // Only a folder is told apart here: JUCE's stream reads what Windows opens as a file.
    Kind kindOf (const juce::File& file)
    {
        return file.isDirectory() ? Kind::folder : file.existsAsFile() ? Kind::regular : Kind::none;
    }

    bool read (const juce::File& file, int maxBytes, juce::MemoryBlock& content)
    {
        content.reset();

        if (! isRegularFile (file))
            return false;

        juce::FileInputStream in (file);

        if (! in.openedOk() || in.getTotalLength() > maxBytes)
            return false;

        // A file that grows while it is read is cut one byte past the limit and so refused.
        {
            juce::MemoryOutputStream out (content, false);
            out.writeFromInputStream (in, maxBytes + 1);
        }

        if (content.getSize() > (size_t) maxBytes)
        {
            content.reset();
            return false;
        }

        return true;
    }
   #else
    Kind kindOf (const juce::File& file)
    {
        struct stat info;

        if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
            return Kind::none;

        return S_ISREG (info.st_mode) ? Kind::regular : S_ISDIR (info.st_mode) ? Kind::folder : Kind::other;
    }

    bool read (const juce::File& file, int maxBytes, juce::MemoryBlock& content)
    {
        content.reset();

        // Asked first, so that a device is never opened; then of what was opened, which is never
        // waited on: O_NONBLOCK lets the open of a pipe with no writer return at once.
        if (! isRegularFile (file))
            return false;

        const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

        if (fd < 0)
            return false;

        const juce::ScopeGuard closeIt { [fd] { ::close (fd); } };
        struct stat info;

        if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode) || info.st_size > maxBytes)
            return false;

        // Read to the end, not to the size asked of it: a file that grew since is refused too.
        juce::MemoryOutputStream out (content, false);
        out.preallocate ((size_t) info.st_size);
        char buffer[8192];

        for (;;)
        {
            const auto got = ::read (fd, buffer, sizeof (buffer));

            if (got == 0)
                return true;

            if (got < 0 && errno == EINTR)
                continue;

            if (got < 0 || out.getDataSize() + (size_t) got > (size_t) maxBytes)
                break;

            out.write (buffer, (size_t) got);
        }

        out.reset();
        return false;
    }
   #endif
} // namespace UntrustedFile
