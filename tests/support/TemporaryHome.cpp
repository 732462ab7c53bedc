/*  Linked into every test executable: before anything else is built (the preset folder is taken
    from HOME while the program's statics are made), HOME points at a new folder of the process's
    own, however the process is started, so that no test reads or writes the real preset folder.
    The folder is removed at exit unless ZORV_KEEP_TEST_HOME is set (then its path is printed).
*/
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
    struct TemporaryHome
    {
        TemporaryHome()
        {
            auto pattern = (std::filesystem::temp_directory_path() / "zorv-test-home.XXXXXX").string();

            if (mkdtemp (pattern.data()) == nullptr || setenv ("HOME", pattern.c_str(), 1) != 0)
            {
                std::perror ("no temporary home folder");
                std::abort();
            }

            path = pattern;
        }

        ~TemporaryHome()
        {
            if (std::getenv ("ZORV_KEEP_TEST_HOME") != nullptr)
            {
                std::fprintf (stderr, "home folder kept: %s\n", path.c_str());
                return;
            }

            std::error_code ignored;
            std::filesystem::remove_all (path, ignored);
        }

        std::string path;
    };

    // Made before, and removed after, the statics of every other file.
    TemporaryHome home __attribute__ ((init_priority (101)));
} // namespace
