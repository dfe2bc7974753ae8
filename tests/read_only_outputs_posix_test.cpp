// Outputs that their permissions alone keep from being written: an existing MTF or TXT
// file without write permission, and a folder without it, where a new output cannot
// be made. Each fails to open with the system's reason and keeps every byte; an input
// reached through its MTF name is still told apart from such a file (its refusal is its
// own, though the open failed). A file that no write may change (immutable, append
// only) is refused as a read-only one. Root's opens pass over permission bits, so when the
// test runs as root every run of the program is made as the user nobody, with the
// folder and its files given to nobody; otherwise as the test's own user. Built off
// Windows only. Expected texts are the hand-made ones of outputs_fixture.h with the
// path line and the failure lines.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>      // setgroups
#include <linux/fs.h> // the file attributes
#include <pwd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "tests/support/child_run.h"
#include "tests/support/outputs_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace outputs_fixture;
using test_files::ReadFile;
using test_files::TempDir;
using test_files::WriteFile;

const std::string kFluffDesign = HelloWorldHmp();
const char* const kOldText = "an earlier conversion";

// Who runs the program: nobody when the test is root, else the test's own user.
struct RunningUser {
    bool switches = false; // the child becomes nobody
    uid_t uid = 0;
    gid_t gid = 0;
};

RunningUser UserOfTheRuns() {
    RunningUser user;
    if (geteuid() != 0) return user;
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) {
        ADD_FAILURE() << "as root the runs need the user nobody, which this system lacks";
        return user;
    }
    return {true, nobody->pw_uid, nobody->pw_gid};
}

// Gives `dir` and everything in it to the user of the runs, links not followed.
void GiveToUser(const fs::path& dir, const RunningUser& user) {
    if (!user.switches) return;
    EXPECT_EQ(lchown(dir.c_str(), user.uid, user.gid), 0) << dir;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir))
        EXPECT_EQ(lchown(entry.path().c_str(), user.uid, user.gid), 0) << entry.path();
}

// Takes the write permission from everyone.
void MakeReadOnly(const fs::path& path) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

// A coverage build's runs write their counts where LLVM_PROFILE_FILE says, a folder of
// root's: a run as nobody writes them into a folder of nobody's instead (not the run's
// own folder, which may be read-only), and they are moved to root's afterwards, so
// that no run is left uncounted.
class ProfileOfRun {
public:
    explicit ProfileOfRun(const RunningUser& user) {
        const char* pattern = std::getenv("LLVM_PROFILE_FILE");
        if (pattern == nullptr || !user.switches) return;
        target_ = fs::path(pattern).parent_path();
        GiveToUser(own_.path, user);
    }
    // In the child.
    bool Redirect() const {
        return target_.empty() ||
               setenv("LLVM_PROFILE_FILE", (own_.path / "%p-%m.profraw").c_str(), 1) == 0;
    }
    void MoveBack() const {
        if (target_.empty()) return;
        for (const fs::directory_entry& entry : fs::directory_iterator(own_.path)) {
            // Perhaps onto another file system.
            fs::copy_file(entry.path(), target_ / entry.path().filename());
            fs::remove(entry.path());
        }
    }

private:
    TempDir own_;
    fs::path target_;
};

// Runs the program with `args` in `dir` as the user of the runs.
child_run::ChildRun RunAs(const RunningUser& user, const std::vector<std::string>& args,
                          const fs::path& dir) {
    std::vector<std::string> argv = {test_files::VorlisPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    const ProfileOfRun profile(user);
    child_run::ChildOptions options;
    if (user.switches)
        options.inChild = [&] {
            return profile.Redirect() && setgroups(0, nullptr) == 0 && setgid(user.gid) == 0 &&
                   setuid(user.uid) == 0;
        };
    const child_run::ChildRun run = child_run::RunInDirectory(argv, dir, options);
    profile.MoveBack();
    EXPECT_FALSE(WIFEXITED(run.waitStatus) && WEXITSTATUS(run.waitStatus) == 125)
        << "the child could not become the user of the runs";
    return run;
}

TEST(ReadOnlyOutputs, FailToOpenWithTheSystemsReasonAndKeepTheirBytes) {
    const RunningUser user = UserOfTheRuns();
    const std::string denied = std::strerror(EACCES);
    const std::string pathLine = std::string("<") + kHarrierFile + ">\n";
    // Standard error names the output that could not be opened, after the warning of the
    // design's unnamed codes where the design was read.
    const auto told = [](const std::string& name) { return "vorlis: \"" + name + "\": "; };
    const std::string mtfDenied =
        told("HARRIER.MTF") + "Output File Open Fail: " + std::strerror(EACCES) + "\n";
    const struct {
        const char* what;
        bool fluff;
        const char* readOnly; // an old output without write permission ("" for none)
        bool folderReadOnly;  // the folder itself: no new file in it
        std::string console;
        std::string errors;
        bool mtfWritten; // HARRIER.MTF holds the MTF text at the end
    } cases[] = {
        {"an old MTF file", false, "HARRIER.MTF", false, pathLine + "Output File Open Fail\n",
         mtfDenied, false},
        {"an old MTF file, with /t", true, "HARRIER.MTF", false,
         pathLine + "Output File Open Fail\n", mtfDenied, false},
        {"an old TXT file", true, "HARRIER.TXT", false,
         pathLine + HarrierTrace() + "Text File Open Fail\n",
         HarrierWarning(kHarrierFile) + told("HARRIER.TXT") + "Text File Open Fail: " + denied +
             "\n",
         true},
        {"a folder without write permission", true, "", true, pathLine + "Output File Open Fail\n",
         mtfDenied, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteFile(dir.path / kHarrierFile, kFluffDesign);
        if (*c.readOnly != '\0') WriteFile(dir.path / c.readOnly, kOldText);
        GiveToUser(dir.path, user);
        if (*c.readOnly != '\0') MakeReadOnly(dir.path / c.readOnly);
        if (c.folderReadOnly) MakeReadOnly(dir.path);
        std::vector<std::string> args;
        if (c.fluff) args.push_back("/t");
        args.push_back(kHarrierFile);
        const child_run::ChildRun run = RunAs(user, args, dir.path);
        if (c.folderReadOnly)
            fs::permissions(dir.path, fs::perms::owner_write, fs::perm_options::add);

        child_run::ExpectEndedWell(run);
        EXPECT_EQ(run.console, c.console);
        EXPECT_EQ(run.errors, c.errors);
        if (*c.readOnly != '\0') {
            EXPECT_EQ(ReadFile(dir.path / c.readOnly), kOldText);
        }
        if (c.mtfWritten) {
            EXPECT_EQ(ReadFile(dir.path / "HARRIER.MTF"), HarrierMtf());
        } else if (std::string(c.readOnly) != "HARRIER.MTF") {
            EXPECT_FALSE(fs::exists(dir.path / "HARRIER.MTF"));
        }
        // A conversion stopped at its MTF file makes no TXT file.
        if (!c.mtfWritten) {
            EXPECT_FALSE(fs::exists(dir.path / "HARRIER.TXT"));
        }
        EXPECT_EQ(ReadFile(dir.path / kHarrierFile), kFluffDesign) << "the input changed";
    }
}

// The input reached through its MTF name cannot be opened for writing either: a look
// at the name tells it from any other file that cannot be, and it gets the refusal of
// its own, which has no reason of the system's: nothing was opened to write.
TEST(ReadOnlyOutputs, InputReachedThroughItsMtfNameIsStillToldApart) {
    const RunningUser user = UserOfTheRuns();
    TempDir dir;
    WriteFile(dir.path / "x.MTF", kFluffDesign);
    GiveToUser(dir.path, user);
    MakeReadOnly(dir.path / "x.MTF");
    const child_run::ChildRun run = RunAs(user, {"x.MTF"}, dir.path);
    child_run::ExpectEndedWell(run);
    EXPECT_EQ(run.console, "<x.MTF>\nOutput File Is Input File\n");
    EXPECT_EQ(run.errors, "vorlis: \"x.MTF\": Output File Is Input File\n");
    EXPECT_EQ(ReadFile(dir.path / "x.MTF"), kFluffDesign);
}

// Sets or clears the file attribute `flag` (immutable, append only); false where the
// file system or the rights do not allow it.
bool SetAttribute(const fs::path& path, int flag, bool on) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | flag) : (flags & ~flag);
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return done;
}

// A file that no write may change, also an administrator's (immutable, or taking bytes
// only at its end), is refused at the open as a read-only one is, with the reason that
// an open to write it gets, and keeps its bytes; the conversion goes no further than it
// would for a read-only file.
TEST(ReadOnlyOutputs, FilesThatNoWriteMayChangeAreRefusedAtTheOpen) {
    const std::string notPermitted = std::strerror(EPERM);
    const std::string pathLine = std::string("<") + kHarrierFile + ">\n";
    const struct {
        const char* what;
        const char* output;
        int flag;
        std::string console;
        std::string errors;
    } cases[] = {
        {"an immutable MTF file", "HARRIER.MTF", FS_IMMUTABLE_FL,
         pathLine + "Output File Open Fail\n",
         "vorlis: \"HARRIER.MTF\": Output File Open Fail: " + notPermitted + "\n"},
        {"an append-only MTF file", "HARRIER.MTF", FS_APPEND_FL,
         pathLine + "Output File Open Fail\n",
         "vorlis: \"HARRIER.MTF\": Output File Open Fail: " + notPermitted + "\n"},
        {"an immutable TXT file", "HARRIER.TXT", FS_IMMUTABLE_FL,
         pathLine + HarrierTrace() + "Text File Open Fail\n",
         HarrierWarning(kHarrierFile) +
             "vorlis: \"HARRIER.TXT\": Text File Open Fail: " + notPermitted + "\n"},
        {"an append-only TXT file", "HARRIER.TXT", FS_APPEND_FL,
         pathLine + HarrierTrace() + "Text File Open Fail\n",
         HarrierWarning(kHarrierFile) +
             "vorlis: \"HARRIER.TXT\": Text File Open Fail: " + notPermitted + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteFile(dir.path / kHarrierFile, kFluffDesign);
        WriteFile(dir.path / c.output, kOldText);
        if (!SetAttribute(dir.path / c.output, c.flag, true))
            GTEST_SKIP() << "the attribute cannot be set here (it needs root and a file "
                            "system that keeps it)";
        const auto run = test_files::RunVorlis({"/t", kHarrierFile}, dir.path);
        EXPECT_TRUE(SetAttribute(dir.path / c.output, c.flag, false)); // so that it can go
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, c.console);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(ReadFile(dir.path / c.output), kOldText);
        if (std::string(c.output) == "HARRIER.TXT") {
            EXPECT_EQ(ReadFile(dir.path / "HARRIER.MTF"), HarrierMtf());
        } else {
            EXPECT_FALSE(fs::exists(dir.path / "HARRIER.TXT"));
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(dir.path))
            EXPECT_NE(entry.path().filename().string()[0], '.') << "a new file was left";
    }
}

struct Owner {
    uid_t uid;
    gid_t gid;
};
Owner OwnerOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return {info.st_uid, info.st_gid};
}

// An administrator's run over a user's old outputs: each new file gets the old one's
// owner and group, so that the user keeps his files. A new name stays the runner's.
TEST(OtherOwners, AnAdministratorsRunKeepsTheOwnerOfEachReplacedFile) {
    if (geteuid() != 0) GTEST_SKIP() << "only an administrator gives files to another user";
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr) << "the test needs the user nobody";
    TempDir dir;
    WriteFile(dir.path / kHarrierFile, kFluffDesign);
    WriteFile(dir.path / "HARRIER.MTF", kOldText);
    ASSERT_EQ(chown((dir.path / "HARRIER.MTF").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    fs::permissions(dir.path / "HARRIER.MTF", fs::perms(0604));
    const auto run = test_files::RunVorlis({"/t", kHarrierFile}, dir.path);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadFile(dir.path / "HARRIER.MTF"), HarrierMtf());
    const Owner mtf = OwnerOf(dir.path / "HARRIER.MTF");
    EXPECT_EQ(mtf.uid, nobody->pw_uid);
    EXPECT_EQ(mtf.gid, nobody->pw_gid);
    EXPECT_EQ(fs::status(dir.path / "HARRIER.MTF").permissions(), fs::perms(0604));
    EXPECT_EQ(OwnerOf(dir.path / "HARRIER.TXT").uid, 0u);
}

// In a folder with the sticky bit that is not ours (as /tmp), another user's file that
// we may write cannot be replaced by a rename: it is written in place, as the program
// always did, and stays that user's file.
TEST(OtherOwners, AnotherUsersFileInAStickyFolderIsWrittenInPlace) {
    if (geteuid() != 0) GTEST_SKIP() << "the test makes files of three users: it needs root";
    const RunningUser user = UserOfTheRuns();
    const passwd* daemon = getpwnam("daemon");
    if (daemon == nullptr || daemon->pw_uid == user.uid) GTEST_SKIP() << "no user daemon";
    TempDir dir;
    fs::permissions(dir.path, fs::perms(01777));
    WriteFile(dir.path / kHarrierFile, kFluffDesign);
    WriteFile(dir.path / "HARRIER.MTF", kOldText);
    ASSERT_EQ(chown((dir.path / "HARRIER.MTF").c_str(), daemon->pw_uid, daemon->pw_gid), 0);
    fs::permissions(dir.path / "HARRIER.MTF", fs::perms(0666));
    struct stat before {};
    ASSERT_EQ(stat((dir.path / "HARRIER.MTF").c_str(), &before), 0);
    const child_run::ChildRun run = RunAs(user, {kHarrierFile}, dir.path);
    child_run::ExpectEndedWell(run);
    EXPECT_EQ(run.errors, HarrierWarning(kHarrierFile));
    EXPECT_EQ(run.console, std::string("<") + kHarrierFile + ">\n" + HarrierTrace());
    EXPECT_EQ(ReadFile(dir.path / "HARRIER.MTF"), HarrierMtf());
    struct stat after {};
    ASSERT_EQ(stat((dir.path / "HARRIER.MTF").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "replaced, not written in place";
    EXPECT_EQ(after.st_uid, daemon->pw_uid);
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path))
        EXPECT_FALSE(entry.path().filename().string().starts_with('.')) << entry.path();
}

} // namespace
