/*
 * Implements CLineStyle's copying. Every constructor, the assignment and the setter go through
 * setDashLengths, which gives each style its own dash array; the destructor frees that array.
 */
#include "lattice/core/LatticeTypes.h"

namespace Lattice {

CLineStyle::CLineStyle(int32 c, int32 j, CCoord phase, int32 count, const CCoord* lengths)
: cap(c), join(j), dashPhase(phase)
{
    setDashLengths(count, lengths);
}

CLineStyle::CLineStyle(const CLineStyle& other)
: cap(other.cap), join(other.join), dashPhase(other.dashPhase)
{
    setDashLengths(other.dashCount, other.dashLengths);
}

CLineStyle& CLineStyle::operator=(const CLineStyle& other)
{
    // Without this, setDashLengths would free the array it is about to copy from.
    if (this == &other)
        return *this;
    cap = other.cap;
    join = other.join;
    dashPhase = other.dashPhase;
    setDashLengths(other.dashCount, other.dashLengths);
    return *this;
}

CLineStyle::~CLineStyle()
{
    delete[] dashLengths;
}

void CLineStyle::setDashLengths(int32 count, const CCoord* lengths)
{
    // In the constructors the member initializer has left this null, so the delete does nothing
    // there.
    delete[] dashLengths;
    dashLengths = nullptr;
    dashCount = 0;
    // A count without an array is a solid line, not a read through null.
    if (count <= 0 || !lengths)
        return;
    // For example, count 2 with {1, 1} gives a fresh two-entry array, while count -1 leaves a
    // solid line.
    dashLengths = new CCoord[size_t(count)];
    for (int32 i = 0; i < count; ++i)
        dashLengths[i] = lengths[i];
    dashCount = count;
}

bool CLineStyle::operator==(const CLineStyle& other) const
{
    if (cap != other.cap || join != other.join || dashPhase != other.dashPhase || dashCount != other.dashCount)
        return false;
    // The counts are equal here, so both arrays hold dashCount entries.
    for (int32 i = 0; i < dashCount; ++i)
        if (dashLengths[i] != other.dashLengths[i])
            return false;
    return true;
}

} // namespace Lattice
