// panelgen on the shipped layout table (the same bytes on every run) and on
// tables with one broken line (a message naming the line, exit status 1).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes; if the file cannot be opened, the result is an empty string.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Outcome
{
    int status;
    std::string errors;
};

Outcome runPanelgen(const fs::path& table, const fs::path& folder)
{
    fs::create_directories(folder);
    const fs::path errors = folder / "errors.txt";
    // Each path is wrapped in single quotes for the shell, and stderr goes to errors.txt in the
    // output folder so the tests can search the messages.
    const std::string command = std::string("'") + PANELGEN_PATH + "' '" + table.string() + "' '" + folder.string() +
                                "' 2> '" + errors.string() + "'";
    const int raw = std::system(command.c_str());
    // An abnormal end such as a signal becomes -1, which never equals the expected 0 or 1.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(errors)};
}

class PanelgenTest : public ::testing::Test
{
protected:
    // Starts each test from an empty folder, removing anything an earlier run with the same
    // process id left behind.
    void SetUp() override
    {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // One folder per process: several checkouts may run their tests at once.
    const fs::path root = fs::path(testing::TempDir()) / ("panelgen-test-" + std::to_string(getpid()));
};

TEST_F(PanelgenTest, TwoRunsWriteTheSameBytes)
{
    ASSERT_EQ(runPanelgen(PANEL_TABLE, root / "a").status, 0);
    ASSERT_EQ(runPanelgen(PANEL_TABLE, root / "b").status, 0);
    int files = 0;
    // Compares each output of run a with the file of the same name from run b, skipping the
    // captured error log.
    for (const fs::directory_entry& entry : fs::directory_iterator(root / "a")) {
        if (entry.path().filename() == "errors.txt")
            continue;
        ++files;
        EXPECT_EQ(readFile(entry.path()), readFile(root / "b" / entry.path().filename())) << entry.path();
    }
    // At least two outputs must have been compared, so an empty run cannot pass.
    EXPECT_GT(files, 1);
}

TEST_F(PanelgenTest, ABrokenLineStopsTheProgramNamingIt)
{
    const std::string shipped = readFile(PANEL_TABLE);
    int lines = 0;
    for (char c : shipped)
        lines += c == '\n';
    const struct
    {
        const char* line;
        const char* says;
    } cases[] = {
        {"slider 16 10 10 40 \"X\" 0 10", "unknown kind"},
        {"knob 16 10 10 40 \"X\" 0", "takes 7 fields"},
        {"toggle 37 10 10 24 14 \"X\"", "tag 37"},
        {"button 1010 10 10 16 10 up", "tag 1010"},
        {"knob 16 990 540 40 \"X\" 0 10", "outside the panel"},
        {"knob 16 x 10 40 \"X\" 0 10", "not a number"},
        {"label 10 10 \"open", "unterminated quote"},
    };
    for (const auto& c : cases) {
        const fs::path table = root / "broken.txt";
        // broken.txt is rewritten for each case, so only one bad line is present at a time.
        std::ofstream(table, std::ios::binary) << shipped << c.line << "\n";
        const Outcome run = runPanelgen(table, root / "out");
        EXPECT_EQ(run.status, 1) << c.line;
        // The message must name the line as ":N:" and contain the phrase for that error.
        EXPECT_NE(run.errors.find(":" + std::to_string(lines + 1) + ":"), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
        // A rejected table must not produce the layout file.
        EXPECT_FALSE(fs::exists(root / "out" / "corvina.uidesc")) << c.line;
    }
}

} // namespace
