/*
 * Makes and classifies special files (named pipes, Unix sockets, devices) for tests, and runs an
 * operation that may block on a pipe: a guard thread waits for it, and after 20 seconds it keeps
 * unblocking readers until the operation returns. Whether that rescue was needed becomes the
 * result.
 */
#include "SpecialFiles.h"

#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace SpecialFiles
{
    bool makePipe (const juce::File& file)
    {
        return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
    }

    ScopedSocket::ScopedSocket (const juce::File& place) : file (place)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto path = file.getFullPathName();

        // A path that does not fit sun_path, with room for its terminator, gets no socket and
        // leaves nothing to remove.
        if (path.getNumBytesAsUTF8() >= sizeof (address.sun_path))
            return;

        path.copyToUTF8 (address.sun_path, sizeof (address.sun_path));
        fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

        // On a failed bind the descriptor is closed and set to -1, so the destructor neither
        // closes nor unlinks.
        if (fd >= 0 && ::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
        {
            ::close (fd);
            fd = -1;
        }
    }

    ScopedSocket::~ScopedSocket()
    {
        if (fd >= 0)
        {
            ::close (fd);
            ::unlink (file.getFullPathName().toRawUTF8());
        }
    }

    juce::String kindOf (const juce::File& file)
    {
        struct stat info;

        // A missing file, a regular file or a directory all give an empty kind.
        if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || S_ISREG (info.st_mode) || S_ISDIR (info.st_mode))
            return {};

        if (S_ISFIFO (info.st_mode))
            return "pipe";

        if (S_ISSOCK (info.st_mode))
            return "socket";

        return "device";
    }

    bool finishesWithoutWaitingOn (const juce::Array<juce::File>& pipes, const std::function<void()>& operation)
    {
        constexpr auto bound = std::chrono::seconds (20);

        std::mutex lock;
        std::condition_variable finished;
        bool done = false;
        bool hung = false;

        std::thread guard ([&]
        {
            std::unique_lock<std::mutex> l (lock);

            if (finished.wait_for (l, bound, [&] { return done; }))
                return;

            // Set under the lock before the loop, so the caller reads it only after join.
            hung = true;

            // A reader that waits in its open goes on once a writer comes, and reads the end at once.
            while (! done)
            {
                l.unlock();

                // A non-blocking write open succeeds only while a reader has the pipe open;
                // closing it at once gives that reader end-of-file.
                for (const auto& pipe : pipes)
                    if (kindOf (pipe) == "pipe")
                        if (const auto fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
                            ::close (fd);

                std::this_thread::sleep_for (std::chrono::milliseconds (10));
                l.lock();
            }
        });

        operation();

        {
            const std::lock_guard<std::mutex> l (lock);
            done = true;
        }

        finished.notify_one();
        guard.join();
        return ! hung;
    }
} // namespace SpecialFiles
