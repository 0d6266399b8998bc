/*
 * Keeps one log of stub applies for the whole program and registers five stub creators with the
 * view factory, so tests can refer to these class names in descriptions.
 */
#include "tests/lattice-uidescription/UIDescriptionTestSupport.h"

namespace UIDescTest {

std::vector<std::string>& creatorLog()
{
    static std::vector<std::string> log;
    return log;
}

void registerStubCreators()
{
    // The creators are static, so they exist for the rest of the program once registered.
    // TestContainerOnly shares TestPanelBase as its base but refuses views that are not
    // containers.
    static const StubCreator panel("TestPanel", "TestPanelBase", true);
    static const StubCreator panelBase("TestPanelBase", nullptr, true);
    static const StubCreator leaf("TestLeaf", "TestLeafBase", false);
    static const StubCreator leafBase("TestLeafBase", nullptr, false);
    static const StubCreator containerOnly("TestContainerOnly", "TestPanelBase", false, false);
    for (const StubCreator* creator : {&panel, &panelBase, &leaf, &leafBase, &containerOnly})
        UIViewFactory::registerViewCreator(*creator);
}

} // namespace UIDescTest
