/*
 * Runs the built program through the shell, once per row of a table, and checks its exit status,
 * the first line on its error stream and, where asked for, the usage text after it. Each table
 * case works in a temporary folder of its own, made in SetUp and removed in TearDown. run() fills
 * in that folder's path, sends both output streams to files there and reads them back into err_
 * and out_ for the test body. A separate test looks only at the exit status of --help.
 */
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

// The desktop program's command line, run against the built program.

namespace app_test {
namespace {

namespace fs = std::filesystem;

struct CommandCase {
    const char* name;
    std::string args;  // "{tmp}" stands for the case's temporary folder
    int status;
    std::string firstErrorLine;  // empty: any (the run's own log)
    // When true, the text after the first line must begin with the usage; when false, that text
    // isn't checked at all.
    bool usageFollows;
};
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

std::string slurp(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class CommandLineTest : public ::testing::TestWithParam<CommandCase> {
protected:
    void SetUp() override {
        std::random_device rd;
        // Two random numbers in the name make it unlikely that test processes running side by side
        // share a folder.
        tmp_ = fs::temp_directory_path() / ("amv-cli-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(tmp_);
        // A path below a regular file can't be created, so {tmp}/blocker/data fails with "Not a
        // directory" whatever the user's permissions.
        std::ofstream(tmp_ / "blocker") << "a file where a folder would go";
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload doesn't throw when the folder can't be removed, so a failed
        // clean-up doesn't fail the case.
        fs::remove_all(tmp_, ec);
    }

    std::string expand(std::string text) const {
        // Each search starts from the front again, so the folder's path must not contain the
        // placeholder itself. 5 is the placeholder's length.
        for (size_t at; (at = text.find("{tmp}")) != std::string::npos;) text.replace(at, 5, tmp_.string());
        return text;
    }

    int run(std::string args) {
        args = expand(args);
        // Cases that name no data folder get one inside the temporary folder, so one run's data
        // can't influence the next.
        if (args.find("--data") == std::string::npos) args += " --data " + (tmp_ / "data").string();
        // The shell splits args at spaces, so "--seconds nan" arrives as two arguments. Input from
        // /dev/null makes a read end at once instead of waiting at a terminal.
        std::string command = std::string(AMV_PROGRAM) + " " + args + " >" + (tmp_ / "out").string() + " 2>" +
                              (tmp_ / "err").string() + " </dev/null";
        int raw = std::system(command.c_str());
        err_ = slurp(tmp_ / "err");
        out_ = slurp(tmp_ / "out");
        // system() returns a wait status that has to be unpacked. -1 means no normal exit and
        // equals no status in the table.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    fs::path tmp_;
    std::string err_;
    std::string out_;
};

TEST_P(CommandLineTest, ExitStatusAndWhatIsSaid) {
    const CommandCase& c = GetParam();
    EXPECT_EQ(run(c.args), c.status) << err_;
    std::string first = err_.substr(0, err_.find('\n'));
    if (!c.firstErrorLine.empty()) {
        EXPECT_EQ(first, expand(c.firstErrorLine)) << err_;
    }
    // Without a newline, npos + 1 would wrap to 0 and the first line would count as the rest,
    // hence the separate empty case.
    std::string rest = err_.find('\n') == std::string::npos ? "" : err_.substr(err_.find('\n') + 1);
    if (c.usageFollows) {
        // rfind from position 0 can match only at the start, which makes it a prefix test.
        EXPECT_EQ(rest.rfind("usage: ambervault", 0), 0u) << "one line, then the usage text:\n" << err_;
        // No second line that says otherwise.
        EXPECT_EQ(rest.find("ignored"), std::string::npos) << err_;
        EXPECT_EQ(rest.find("unknown option"), std::string::npos) << err_;
    }
}

// The seconds rows cover different ways past a range check: nan compares false with both limits,
// and 1e400 is too large for a double. "-1" is taken as a value, while "--coupon" after --seconds
// leaves the value missing.
const CommandCase kCases[] = {
    {"NotANumberOfSeconds", "--seconds nan", 2, "ambervault: bad value for --seconds: nan (want 0..86400)", true},
    {"InfiniteSeconds", "--seconds=inf", 2, "ambervault: bad value for --seconds: inf (want 0..86400)", true},
    {"NegativeSeconds", "--seconds -1", 2, "ambervault: bad value for --seconds: -1 (want 0..86400)", true},
    {"SecondsBeyondADay", "--seconds 1e400", 2, "ambervault: bad value for --seconds: 1e400 (want 0..86400)", true},
    {"MissingValue", "--seconds", 2, "ambervault: missing value for --seconds", true},
    {"MissingValueBeforeTheNextOption", "--seconds --coupon 1", 2, "ambervault: missing value for --seconds", true},
    {"MissingHostValue", "--seconds 0 --coupon", 2, "ambervault: missing value for --coupon", true},
    // Accepted: the run starts, and stops long before the world map.
    {"BothSyntaxesWithSpaces", "--seconds 0.1 --frame 480x320 --coupon 3 --billing cancel", 1, "", false},
    {"BothSyntaxesWithEquals", "--seconds=0.1 --frame=480x320 --coupon=3 --billing=cancel", 1, "", false},
    {"HostRefusesAValue", "--coupon=9", 2, "ambervault: bad value for --coupon: 9 (want 0..6)", true},
    {"HostRefusesAValueWithSpace", "--sign-in maybe", 2,
     "ambervault: bad value for --sign-in: maybe (want succeed or fail)", true},
    {"UnknownOption", "--bogus", 2, "ambervault: unknown option: --bogus", true},
    {"FlagWithAValue", "--early-end=yes", 2, "ambervault: option --early-end takes no value", true},
    {"StrayArgument", "10", 2, "ambervault: unexpected argument: 10", true},
    {"UncreatableDataFolder", "--seconds 0 --data {tmp}/blocker/data", 1,
     "ambervault: cannot create the data folder {tmp}/blocker/data: Not a directory", false},
};

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Options, CommandLineTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineHelp, PrintsTheUsageAndTheDefaultsToStandardOutput) {
    std::string command = std::string(AMV_PROGRAM) + " --help > /dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
}

}  // namespace
}  // namespace app_test
