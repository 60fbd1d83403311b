#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace orvex::test {

/// Another process, which is killed when this object goes.
class ChildProcess {
public:
    /// Starts a program, searched on the path, with `environment` ("NAME=value") added to ours.
    explicit ChildProcess(std::vector<std::string> arguments,
                          std::vector<std::string> environment = {});

    /// Runs the current test again in a new process, where `GetRole` gives `role`.
    static ChildProcess RerunTest(const std::string& role);

    /// What `RerunTest` passed, or nothing in the test's own process.
    static std::optional<std::string> GetRole();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() { kill(); }

    bool isRunning();

    /// Waits for the end, and says whether the exit status was 0.
    bool succeeds();

    /// Ends it without warning, and waits until it is gone.
    void kill();

private:
    void _reap(int options);

    pid_t _id = 0;
    std::optional<int> _status;
};

}  // namespace orvex::test
