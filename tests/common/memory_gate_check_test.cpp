// The memory gate's check against a process that changes between the check
// and the open: the check is run by a probe that holds still at that moment
// (as a user, with the right to trace, as the gate runs), while the process
// becomes another program or changes what it may be. The check made again
// after the open refuses every change and gives its reason.
#include "tests/support/process/child_process.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::ChildProcess;

constexpr auto kAnswer = 30s;

// The programs of one case, in a folder that uid 65534 may enter: the
// process as it starts (named as the game), the programs it may become,
// and the probe.
class Programs {
public:
    Programs()
    {
        std::string pattern = (fs::temp_directory_path() / "harbinet-gate-check-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no folder for the programs");
        folder_ = pattern;
        fs::permissions(folder_, fs::perms(0755));
        Copy(CHANGING_TARGET_PATH, "Game/Fifa07.exe");
        // A program whose file holds a capability: the kernel gives it the
        // capability whoever runs it.
        Copy(CHANGING_TARGET_PATH, "Capable/Fifa07.exe");
        if (std::system(("setcap cap_net_bind_service=ep '" + Path("Capable/Fifa07.exe") + "'").c_str()) != 0)
            throw std::runtime_error("setcap failed");
        // A program that runs in root's group whoever runs it.
        Copy(CHANGING_TARGET_PATH, "SetGroup/Fifa07.exe");
        fs::permissions(Path("SetGroup/Fifa07.exe"), fs::perms(02755));
        Copy(CHANGING_TARGET_PATH, "Other/Other.exe");
        Copy(GATE_CHECK_PROBE_PATH, "gate_check_probe");
    }
    ~Programs()
    {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    Programs(const Programs&) = delete;
    Programs& operator=(const Programs&) = delete;

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

private:
    void Copy(const char* from, const std::string& name)
    {
        const fs::path to = folder_ / name;
        fs::create_directories(to.parent_path());
        fs::permissions(to.parent_path(), fs::perms(0755));
        fs::copy_file(from, to);
        fs::permissions(to, fs::perms(0755));
    }

    fs::path folder_;
};

const std::vector<std::string> kAsNobody = { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups" };

std::vector<std::string> Command(std::vector<std::string> prefix, const std::vector<std::string>& rest)
{
    prefix.insert(prefix.end(), rest.begin(), rest.end());
    return prefix;
}

struct ChangeCase {
    const char* name;
    const char* becomes; // the program it execs, in the programs' folder; none: stays
    const char* then; // a step the program then takes ("dumpable", "undumpable"); none: nothing
    int error; // the refusal's errno value; 0: opened
    const char* reason; // the part of the refusal that says why
};

void PrintTo(const ChangeCase& c, std::ostream* out)
{
    *out << c.name;
}

class GateCheckAtTheOpen : public ::testing::TestWithParam<ChangeCase> { };

TEST_P(GateCheckAtTheOpen, RefusesAProcessThatChangedAfterItsCheck)
{
    const ChangeCase& c = GetParam();
    const Programs programs;
    std::vector<std::string> steps = { "wait" };
    if (c.becomes != nullptr)
        steps.push_back("exec:" + programs.Path(c.becomes));
    if (c.then != nullptr)
        steps.push_back(c.then);
    steps.push_back("wait");

    // The caller's own game: its user and group, no capability, dumpable.
    ChildProcess target(Command(kAsNobody, Command({ programs.Path("Game/Fifa07.exe") }, steps)), { .talk = true });
    ASSERT_TRUE(target.started());
    ASSERT_EQ(target.ReadLine(kAnswer), "ready");

    ChildProcess probe(Command(kAsNobody,
                           { "--inh-caps=+sys_ptrace", "--ambient-caps=+sys_ptrace", programs.Path("gate_check_probe"),
                               std::to_string(target.pid()) }),
        { .talk = true });
    ASSERT_TRUE(probe.started());
    ASSERT_EQ(probe.ReadLine(kAnswer), "checked");

    // The change, whole, between the check and the open.
    ASSERT_TRUE(target.SayLine("go"));
    ASSERT_EQ(target.ReadLine(kAnswer), "ready");
    ASSERT_TRUE(probe.SayLine("go"));
    const std::optional<std::string> answer = probe.ReadLine(kAnswer);
    ASSERT_TRUE(answer);
    if (c.error == 0) {
        EXPECT_EQ(*answer, "opened");
    } else {
        EXPECT_TRUE(answer->starts_with("refused " + std::to_string(c.error) + " ")) << *answer;
        EXPECT_NE(answer->find(c.reason), std::string::npos) << *answer;
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, GateCheckAtTheOpen,
    ::testing::Values(ChangeCase { "stays as it was", nullptr, nullptr, 0, "" },
        ChangeCase { "becomes a program holding a capability, dumpable again", "Capable/Fifa07.exe", "dumpable",
            EPERM, "The game holds rights (capabilities)" },
        ChangeCase { "becomes a program of root's group, dumpable again", "SetGroup/Fifa07.exe", "dumpable", EPERM,
            "The game runs in another group" },
        ChangeCase { "becomes another program", "Other/Other.exe", nullptr, EPERM, "The process is not the game" },
        // Its files are root's then: the system itself refuses the open.
        ChangeCase { "makes itself not dumpable", nullptr, "undumpable", EACCES,
            "The system refused to open the game's memory" }));

} // namespace
