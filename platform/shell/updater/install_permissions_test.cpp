// An installed copy whose program folder the user cannot write (a system-wide
// install owned by root): installing an update is refused with the reason and
// leaves the folder exactly as it was. Under root the install runs in a child
// process as the unprivileged user "nobody", as a desktop user would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/shell/updater/updater.hpp"

namespace shell = tellavor::platform::shell;
namespace fs = std::filesystem;

namespace {

constexpr uid_t NOBODY = 65534;

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs install_executable as a user without write access to the target's
// folder and returns its error text ("" when it succeeded).
std::string install_as_other_user(const fs::path& update, const fs::path& target) {
  if (::geteuid() != 0) {
    auto got = shell::install_executable(update, target);
    return got ? std::string() : got.error();
  }
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    if (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0) ::_exit(2);
    auto got = shell::install_executable(update, target);
    std::string text = got ? std::string() : got.error();
    ssize_t written = ::write(fds[1], text.data(), text.size());
    ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 3);
  }
  ::close(fds[1]);
  std::string text;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed with status " + std::to_string(status);
  return text;
}

}  // namespace

TEST(InstallExecutable, AProgramFolderTheUserCannotWriteRefusesTheUpdate) {
  std::string root_name = (fs::temp_directory_path() / "tellavor-ro-XXXXXX").string();
  ASSERT_NE(::mkdtemp(root_name.data()), nullptr);
  fs::path root(root_name);
  fs::path program_dir = root / "lib" / "tellavor";
  fs::create_directories(program_dir);
  fs::path target = program_dir / "tellavor";
  fs::path update = root / "update.bin";
  std::ofstream(target, std::ios::binary) << "old program";
  std::ofstream(update, std::ios::binary) << "new program";
  ::chmod(target.c_str(), 0755);
  ::chmod(update.c_str(), 0644);
  ::chmod(root.c_str(), 0755);
  ::chmod((root / "lib").c_str(), 0755);
  ::chmod(program_dir.c_str(), 0555);

  std::string error = install_as_other_user(update, target);
  ::chmod(program_dir.c_str(), 0755);

  EXPECT_EQ(error, "cannot write beside " + target.string() + ": Permission denied");
  EXPECT_EQ(read_all(target), "old program");
  EXPECT_EQ(std::distance(fs::directory_iterator(program_dir), {}), 1) << "nothing is left in the program folder";
  EXPECT_EQ(read_all(update), "new program") << "the downloaded file stays with its owner";
  fs::remove_all(root);
}
