/*
 * Runs a program as a child process inside a given folder. Its standard input is a fixed text, and
 * its standard output and standard error go to files named after the folder with ".out" and
 * ".err". The constructor forks the child and writes all the input before it returns. WaitForExit
 * polls without blocking, and Stop sends SIGTERM and then SIGKILL if needed. The shared state is
 * pid_: it is -1 once the child has been reaped, so after a successful wait Stop and the
 * destructor do nothing.
 */
#include "tests/replay/recorder/recorder_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace recordertest {

RecorderProcess::RecorderProcess(const std::filesystem::path& folder, const std::string& input,
    const std::vector<std::string>& prefix, const std::filesystem::path& program)
    : outputFile_(folder.parent_path() / (folder.filename().string() + ".out"))
    , errorFile_(folder.parent_path() / (folder.filename().string() + ".err"))
{
    int toChild[2];
    if (pipe(toChild) != 0)
        throw std::runtime_error("pipe failed");
    const std::string folderText = folder.string();
    const std::string outputText = outputFile_.string();
    const std::string errorText = errorFile_.string();
    std::vector<std::string> command = prefix;
    // The program comes after every prefix word, so a prefix command receives it as an argument.
    // An empty path falls back to RECORDER_PATH.
    command.push_back(program.empty() ? std::string(RECORDER_PATH) : program.string());
    std::vector<char*> argv;
    for (std::string& word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // The files are opened before chdir, so relative paths resolve from the parent's working
        // directory and not from the folder.
        const int out = open(outputText.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errorText.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || chdir(folderText.c_str()) != 0)
            _exit(126);
        dup2(toChild[0], STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // After this the parent holds the only write end, so the child sees end of input once the
        // parent closes it.
        close(toChild[0]);
        close(toChild[1]);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(toChild[0]);
    std::size_t written = 0;
    // write may take fewer bytes than asked, so the loop resumes from the offset; it stops on an
    // error, for example when the child has already quit.
    while (written < input.size()) {
        const ssize_t n = write(toChild[1], input.data() + written, input.size() - written);
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    close(toChild[1]);
}

RecorderProcess::~RecorderProcess()
{
    Stop();
}

std::optional<int> RecorderProcess::WaitForExit(std::chrono::milliseconds timeout)
{
    if (pid_ < 0)
        return std::nullopt;
    std::optional<int> status;
    WaitUntil(
        [&] {
            int raw = 0;
            // With WNOHANG, waitpid returns 0 while the child still runs, and WaitUntil simply
            // polls again until the timeout.
            if (waitpid(pid_, &raw, WNOHANG) != pid_)
                return false;
            pid_ = -1;
            // A child ended by a signal reports 128 plus the signal number, for example 143 for
            // SIGTERM (15).
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            return true;
        },
        timeout);
    return status;
}

void RecorderProcess::Stop()
{
    if (pid_ < 0)
        return;
    kill(pid_, SIGTERM);
    if (!WaitForExit(std::chrono::seconds(5))) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

std::string RecorderProcess::Output() const
{
    return ReadWholeFile(outputFile_);
}
std::string RecorderProcess::Errors() const
{
    return ReadWholeFile(errorFile_);
}

} // namespace recordertest
