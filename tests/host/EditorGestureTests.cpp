// Every edit a gesture begins in an editor ends: what 'axohost editor' prints
// for gestures a user makes, and for many random ones, in both editors.
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kCorvinaBundle = AXO_BUNDLE_DIR "/Corvina.bundle";
const std::string kRq7Bundle = AXO_BUNDLE_DIR "/RQ-7.bundle";

// Empty when every "begin N" of the output has its "end N" after it and
// nothing ends that did not begin (a reset by command-click nests one edit
// in another); else what broke.
std::string unbalancedEdits(const std::string& output)
{
    std::map<int, int> open;
    std::istringstream lines(output);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream words(line);
        std::string what;
        int parameter = -1;
        words >> what >> parameter;
        if (what != "begin" && what != "end")
            continue;
        open[parameter] += what == "begin" ? 1 : -1;
        if (open[parameter] < 0)
            return "line " + std::to_string(number) + ": " + line + " not begun";
    }
    for (const auto& [parameter, depth] : open)
        if (depth > 0)
            return "begin " + std::to_string(parameter) + " never ends";
    return std::string();
}

int countOf(const std::string& output, const std::string& line)
{
    int count = 0;
    for (size_t at = output.find(line + "\n"); at != std::string::npos; at = output.find(line + "\n", at + 1))
        count += at == 0 || output[at - 1] == '\n';
    return count;
}

// Gestures on Corvina's Cutoff (16 at 48, 424), Resonance (17 at 130, 424)
// and the knob of parameter 1 (at 110, 160).
TEST(EditorGestures, EveryEditAGestureBeginsInCorvinaEnds)
{
    ScratchFolder scratch;
    const struct
    {
        const char* name;
        const char* script;
        std::vector<std::string> edits;   // begun and ended, each once
    } cases[] = {
        {"a drag out of the window and back", "down 48 424\ndrag 60 410\ndrag -50 424\ndrag 60 410\nup 60 410\n",
         {"16"}},
        {"control pressed during a drag", "down 110 160\ndrag 120 150 left ctrl\nup 120 150\n", {"1"}},
        {"a second button pressed and released during a drag",
         "down 48 424\ndrag 60 410\ndown 130 424 right\nup 130 424 right\nup 60 410\n", {"16"}},
        {"a second press during a drag", "down 48 424\ndrag 60 410\ndown 130 424\n", {"16", "17"}},
        {"a second press during a drag, released", "down 48 424\ndrag 60 410\ndown 130 424\nup 130 424\n",
         {"16", "17"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = runEditorScript(scratch, kCorvinaBundle, "gesture", c.script);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(unbalancedEdits(run.out), "") << run.out;
        for (const std::string& parameter : c.edits) {
            EXPECT_EQ(countOf(run.out, "begin " + parameter), 1) << run.out;
            EXPECT_EQ(countOf(run.out, "end " + parameter), 1) << run.out;
        }
    }
}

// A short random gesture: presses, drags (with modifiers, out of the window
// too), releases, second buttons, moves with no button held, wheels and
// idles, all buttons up at its end.
std::string randomGesture(std::mt19937& random, int width, int height)
{
    auto pick = [&](int below) { return int(random() % uint32_t(below)); };
    auto point = [&] {
        const bool outside = pick(8) == 0;
        const int x = outside ? pick(width + 200) - 100 : pick(width);
        const int y = outside ? pick(height + 200) - 100 : pick(height);
        return std::to_string(x) + " " + std::to_string(y);
    };
    static const char* const kButtons[] = {"left", "right"};
    static const char* const kModifiers[] = {"", " shift", " ctrl", " option", " cmd", " shift+ctrl"};
    std::vector<const char*> held;
    std::string script;
    const int steps = 4 + pick(10);
    for (int i = 0; i < steps; ++i) {
        const int kind = pick(10);
        if (kind < 3) {
            const char* const button = kButtons[pick(4) == 0 ? 1 : 0];
            script += "down " + point() + " " + button + kModifiers[pick(6)] + "\n";
            held.push_back(button);
        } else if (kind < 6 && !held.empty()) {
            script += "drag " + point() + " " + held.front() + kModifiers[pick(6)] + "\n";
        } else if (kind < 8 && !held.empty()) {
            const size_t which = size_t(pick(int(held.size())));
            script += std::string("up ") + point() + " " + held[which] + "\n";
            held.erase(held.begin() + long(which));
        } else if (kind == 8 && held.empty()) {
            script += "move " + point() + "\n";
        } else if (kind == 9) {
            script += pick(2) ? "idle 30\n" : "wheel " + point() + " 0 1\n";
        }
    }
    for (const char* button : held)
        script += "up " + point() + " " + button + "\n";
    return script;
}

TEST(EditorGestures, RandomGesturesInBothEditorsEndEveryEditTheyBegin)
{
    ScratchFolder scratch;
    const struct
    {
        const std::string& bundle;
        int width, height;
        uint32_t seed;
    } editors[] = {
        {kCorvinaBundle, 1000, 560, 43},
        {kRq7Bundle, 420, 260, 7},
    };
    // An edit a gesture leaves open stays open through the later ones (a
    // control the frame forgot ends nothing at the close), so a script of
    // many gestures shows it as well as many scripts would.
    constexpr int kScripts = 10;
    constexpr int kGestures = 30;
    for (const auto& editor : editors) {
        SCOPED_TRACE(editor.bundle);
        std::mt19937 random(editor.seed);
        int edits = 0;
        for (int i = 0; i < kScripts; ++i) {
            std::string script;
            for (int gesture = 0; gesture < kGestures; ++gesture)
                script += randomGesture(random, editor.width, editor.height);
            const ProgramRun run = runEditorScript(scratch, editor.bundle, "random", script);
            ASSERT_EQ(run.status, 0) << script << run.err;
            const std::string fault = unbalancedEdits(run.out);
            ASSERT_EQ(fault, "") << "script " << i << ":\n" << script << "printed:\n" << run.out;
            for (size_t at = run.out.find("begin "); at != std::string::npos; at = run.out.find("\nbegin ", at + 1))
                ++edits;
        }
        EXPECT_GT(edits, 0) << "the scripts reached the knobs";
    }
}

} // namespace
