// The installed font families, and font nodes that pick the first installed
// of their alternative names.
#include "lattice/core/CFontDesc.h"
#include "lattice/platform/mac/CoreTextFont.h"
#include "lattice/uidescription/UINodes.h"
#include "tests/support/StandinScope.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Lattice;

namespace {

bool holds(const std::list<std::string>& names, const std::string& name)
{
    // A linear search of the list.
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(FontFamilies, TheListHoldsTheInstalledFamiliesAndIsAppendedTo)
{
    AxoTest::StandinScope standin;
    std::list<std::string> names{"first"};
    ASSERT_TRUE(platformFontFamilyNames(names));
    EXPECT_EQ(names.front(), "first");
    EXPECT_TRUE(holds(names, "DejaVu Sans"));
    EXPECT_TRUE(holds(names, "Arial"));   // a mapped name, as a Mac has it installed
    // once is the number of families the first call added, not counting "first".
    const size_t once = names.size() - 1;
    ASSERT_TRUE(platformFontFamilyNames(names));
    // A second call appends the same families again without removing duplicates, giving 1 + 2 *
    // once entries.
    EXPECT_EQ(names.size(), 1 + 2 * once);
}

TEST(FontFamilies, AlternativesResolveAgainstTheInstalledFamilies)
{
    AxoTest::StandinScope standin;
    struct Case
    {
        const char* fontName;
        const char* alternatives;
        const char* chosen;
    };
    // The first installed alternative wins. An installed font name is kept whatever the
    // alternatives say. " DejaVu Sans" with its leading space matches nothing, and an empty list
    // keeps the name.
    const Case cases[] = {
        {"No Such Family", "Also Missing,DejaVu Sans,Arial", "DejaVu Sans"},
        {"Arial", "DejaVu Sans", "Arial"},                    // installed: kept
        {"No Such Family", "Missing, DejaVu Sans", "No Such Family"},   // pieces are not trimmed
        {"No Such Family", "", "No Such Family"},
    };
    for (const Case& c : cases) {
        UIAttributes* const attributes = new UIAttributes();
        attributes->setAttribute("font-name", c.fontName);
        attributes->setAttribute("alternative-font-names", c.alternatives);
        UIFontNode* const node = new UIFontNode("font", attributes);
        ASSERT_NE(node->getFont(), nullptr);
        // The alternatives are streamed into the failure message so that a failing case can be
        // told apart.
        EXPECT_STREQ(node->getFont()->getName(), c.chosen) << c.alternatives;
        node->release();
    }
}

} // namespace
