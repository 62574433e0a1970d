// kovara-route: its command line (outside input: every error names its flag and exits 2),
// the answers it prints, and the program itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <sys/wait.h>

#include "tools/route/RouteCommandLine.h"
#include "tools/route/RouteTool.h"

namespace kvo {
namespace {

// Lets the tests write the arguments as a braced list. The views do not own their text, so the
// strings behind them must outlive the call.
ParsedRouteCommandLine parse(std::vector<std::string_view> args) { return parseRouteCommandLine(args); }

// Each row gives a fragment of the expected message, searched for anywhere after the program's
// name, which must come first. Values are quoted back to the user, with a control byte such as
// \x01 shown as '?'.
TEST(RouteToolTest, BadCommandLinesNameWhatIsWrong) {
  // Declared ahead of the table because the last row keeps only a view of it. Its 5000 characters
  // exceed the limit of 4096.
  const std::string longArg(5000, '1');
  struct Case {
    std::vector<std::string_view> args;
    const char* says;
  };
  const Case cases[] = {
      {{}, "--gender is required"},
      {{"--gender", "0", "1", "2"}, "--task is required"},
      {{"--gender", "3", "--task", "0", "1", "2"}, "--gender: '3' is not a whole number from 0 to 2"},
      {{"--gender", "-1", "--task", "0", "1", "2"}, "--gender: '-1'"},
      {{"--gender", "", "--task", "0", "1", "2"}, "--gender: '' is not"},
      {{"--gender", "1x", "--task", "0", "1", "2"}, "--gender: '1x'"},
      {{"--gender", "0", "--task", "99999999999", "1", "2"}, "--task: '99999999999' is not a whole number from 0 to 32767"},
      {{"--gender", "0", "--task"}, "--task needs a value T"},
      {{"--gender", "0", "--gender", "1", "--task", "0", "1", "2"}, "--gender: given twice"},
      {{"--gender", "0", "--task", "0", "--all", "--all"}, "--all: given twice"},
      {{"--gender", "0", "--task", "0", "--all=yes"}, "--all takes no value"},
      {{"--gender", "0", "--task", "0", "--all", "1"}, "--all takes no FROM or TO"},
      {{"--gender", "0", "--task", "0", "1"}, "needs FROM and TO"},
      {{"--gender", "0", "--task", "0", "1", "2", "3"}, "unexpected argument '3'"},
      {{"--gender", "0", "--task", "0", "x", "2"}, "FROM: 'x' is not a whole number from 0 to 164"},
      {{"--gender", "0", "--task", "0", "1", "165"}, "TO: '165'"},
      {{"--gender", "0", "--task", "0", "1", "-"}, "TO: '-'"},
      {{"--gender", "0", "--task", "0", "-5", "2"}, "unknown flag '-5'"},
      {{"--colour", "red"}, "unknown flag '--colour'"},
      {{"--gender", "0\x01", "--task", "0", "1", "2"}, "'0?'"},
      {{"--gender", longArg, "--task", "0", "1", "2"}, "longer than 4096 bytes"},
  };
  for (const Case& c : cases) {
    const auto parsed = parse(c.args);
    EXPECT_EQ(parsed.exitCode, 2) << c.says;
    EXPECT_EQ(parsed.message.rfind("kovara-route: ", 0), 0u) << parsed.message;
    EXPECT_NE(parsed.message.find(c.says), std::string::npos) << parsed.message;
  }
}

// An exit code of -1 means that the line was accepted and the program should go on to the search.
// A value may follow its flag as the next argument or after '=', and the flags may come in any
// order.
TEST(RouteToolTest, GoodCommandLines) {
  auto pair = parse({"--gender", "2", "--task=31", "50", "163"});
  ASSERT_EQ(pair.exitCode, -1) << pair.message;
  EXPECT_EQ(pair.options.gender, 2);
  EXPECT_EQ(pair.options.taskId, 31);
  EXPECT_FALSE(pair.options.all);
  EXPECT_EQ(pair.options.from, 50);
  EXPECT_EQ(pair.options.to, 163);
  auto all = parse({"--all", "--task", "0", "--gender=0"});
  ASSERT_EQ(all.exitCode, -1) << all.message;
  EXPECT_TRUE(all.options.all);
  // Arguments are taken from left to right: the bad gender is met before --help and gives 2, while
  // --help in front ends the reading with 0, so the same bad gender is not reported.
  auto help = parse({"--gender", "9", "--help"});
  EXPECT_EQ(help.exitCode, 2) << "a bad flag before --help still counts";
  help = parse({"--help", "--gender", "9"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.message.find("--all"), std::string::npos);
}

// Runs the search inside the test process. Finding no route is an answer like any other, so the
// result must be 0 with nothing on the error stream even when "none" is printed.
std::string run(const RouteOptions& options) {
  std::ostringstream out, err;
  EXPECT_EQ(runRoute(options, out, err), 0);
  EXPECT_EQ(err.str(), "");
  return out.str();
}

// The braces hold gender, task, all, from and to. A route lists both ends, so a map to itself is
// that single id. The options change the graph: 7 to 22 is asked with gender 1, and 19 to 109 with
// gender 2 at task 31.
TEST(RouteToolTest, PrintsOneRouteOrNone) {
  EXPECT_EQ(run({0, 0, false, 27, 24}), "27 3 2 24\n");
  EXPECT_EQ(run({0, 0, false, 5, 5}), "5\n");
  EXPECT_EQ(run({0, 0, false, 21, 22}), "none\n");
  EXPECT_EQ(run({1, 0, false, 21, 22}), "none\n");
  EXPECT_EQ(run({1, 0, false, 7, 22}), "7 22\n");
  EXPECT_EQ(run({2, 31, false, 19, 109}), "19 109\n");
}

// Each line is the source, the target and then the route or "none", so "7 22 7 22" reads as from 7
// to 22 by way of 7 and 22. From and to are -1 here, as the run over all pairs needs neither.
TEST(RouteToolTest, AllPairsAscendingEachRouteFromSourceToTarget) {
  std::istringstream lines(run({2, 31, true, -1, -1}));
  std::vector<std::pair<int, int>> pairs;
  std::set<int> maps;
  std::string line;
  int nones = 0;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    int from = 0, to = 0;
    ASSERT_TRUE(words >> from >> to) << line;
    pairs.emplace_back(from, to);
    maps.insert(from);
    // What is left after the two numbers still begins with the separating space, hence the
    // comparison with " none".
    std::string rest;
    std::getline(words, rest);
    if (rest == " none") {
      ++nones;
      continue;
    }
    std::istringstream route(rest);
    std::vector<int> ids;
    for (int id; route >> id;) ids.push_back(id);
    ASSERT_FALSE(ids.empty()) << line;
    EXPECT_EQ(ids.front(), from) << line;
    EXPECT_EQ(ids.back(), to) << line;
  }
  EXPECT_TRUE(std::is_sorted(pairs.begin(), pairs.end()));
  EXPECT_EQ(pairs.size(), maps.size() * maps.size()) << "every ordered pair once";
  EXPECT_GT(nones, 0);
  // The ids printed are not simply a full range: 109 and 163 are there for this gender and task,
  // 39 is not.
  EXPECT_TRUE(maps.count(109) && maps.count(163) && !maps.count(39));
}

// The program, as a user runs it.
struct Ran {
  // The exit status, or -1 if the program could not be started or did not end by exiting normally.
  int code;
  std::string output;  // stdout and stderr
};

// KVO_BUILD_DIR points to the build tree, with the current directory as the fallback. The
// arguments go through the shell unquoted, so they must be plain words; 2>&1 brings the error text
// into the same output.
Ran runProgram(const std::string& args) {
  const char* build = std::getenv("KVO_BUILD_DIR");
  const std::string command = std::string(build ? build : ".") + "/tools/route/kovara-route " + args + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {-1, "popen failed"};
  std::string output;
  char buffer[4096];
  // Reads to the end before closing, because the program may print more than a pipe holds and
  // could not finish while nobody reads.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Repeats a few cases through the real executable, which adds the exit status and the exact text
// to what the tests above cover. The newline in front of "7 22 7 22" makes it match a whole line
// and not the tail of "27 22 7 22".
TEST(RouteToolTest, TheProgramAnswersAndRefuses) {
  const Ran route = runProgram("--gender 0 --task 0 27 24");
  EXPECT_EQ(route.code, 0);
  EXPECT_EQ(route.output, "27 3 2 24\n");
  const Ran bad = runProgram("--gender 7 --task 0 27 24");
  EXPECT_EQ(bad.code, 2);
  EXPECT_EQ(bad.output, "kovara-route: --gender: '7' is not a whole number from 0 to 2\n");
  const Ran all = runProgram("--gender 1 --task 0 --all");
  EXPECT_EQ(all.code, 0);
  EXPECT_EQ(all.output.rfind("0 0 0\n0 1 0 1\n", 0), 0u);
  EXPECT_NE(all.output.find("\n7 22 7 22\n"), std::string::npos);
}

}  // namespace
}  // namespace kvo
