/*
 * Spawns a program and keeps its process id until its exit status is collected. `RerunTest` starts
 * the test binary again with the role in an environment variable, and `GetRole` reads it on the
 * other side, so that one test body can play both parts. `isRunning`, `succeeds` and `kill` all go
 * through `_reap`, which stores the status once.
 */
#include "support/content/ChildProcess.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <system_error>

#include "content/cache/DiskCache.h"

namespace orvex::test {
namespace {

constexpr const char* kRoleVariable = "ORVEX_TEST_ROLE";

// The pointers lead into `texts`, which must stay alive and unchanged while they are used; the
// null ends the list.
std::vector<char*> toPointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> arguments,
                           std::vector<std::string> environment) {
    for (char** variable = environ; *variable; ++variable) {
        environment.emplace_back(*variable);
    }
    if (const int error =
            posix_spawnp(&_id, arguments.at(0).c_str(), nullptr, nullptr,
                         toPointers(arguments).data(), toPointers(environment).data())) {
        throw std::system_error(error, std::generic_category(), arguments[0]);
    }
}

ChildProcess ChildProcess::RerunTest(const std::string& role) {
    // The caches that this process let go of are closed after their release: the child opens
    // the same index once they have.
    content::cache::DiskCache::WaitForClosings();
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();
    return ChildProcess({"/proc/self/exe", "--gtest_brief=1", "--gtest_filter=" + name},
                        {kRoleVariable + ("=" + role)});
}

std::optional<std::string> ChildProcess::GetRole() {
    const char* role = std::getenv(kRoleVariable);
    return role ? std::optional<std::string>(role) : std::nullopt;
}

bool ChildProcess::isRunning() {
    _reap(WNOHANG);
    return !_status;
}

bool ChildProcess::succeeds() {
    _reap(0);
    // This is the raw wait status: 0 only for an exit with 0, where an exit with 3 gives 768 and
    // SIGKILL gives 9.
    return _status == 0;
}

void ChildProcess::kill() {
    // A collected child's id may belong to another process, so no signal goes out once the status
    // is in.
    if (isRunning()) {
        ::kill(_id, SIGKILL);
        _reap(0);
    }
}

void ChildProcess::_reap(int options) {
    if (int status = 0; !_status && waitpid(_id, &status, options) == _id) {
        _status = status;
    }
}

}  // namespace orvex::test
