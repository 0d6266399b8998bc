/*
 * Registers the built-in view creators through UIViewCreator's four group registrars, in the order
 * shown.
 */
#include "lattice/uidescription/ViewCreators.h"

#include "lattice/uidescription/creators/CreatorSupport.h"

namespace Lattice {

void registerViewCreators()
{
    UIViewCreator::registerViewAndContainerCreators();
    UIViewCreator::registerControlCreators();
    UIViewCreator::registerKnobAndBitmapCreators();
    UIViewCreator::registerLateContainerCreators();
}

} // namespace Lattice
