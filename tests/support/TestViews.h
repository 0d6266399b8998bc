// Small views for tests that need a parent without a whole container.
#pragma once

#include "lattice/core/CView.h"

#include <functional>
#include <utility>
#include <vector>

namespace LatticeTest {

using namespace Lattice;

// Stands in for an attached container: records what its children ask of it,
// shows the part of a rectangle inside (0, 0, 50, 50), and has its origin at
// its size's top-left.
class RecordingParentView : public CView
{
public:
    explicit RecordingParentView(const CRect& size = CRect(100, 200, 400, 500)) : CView(size)
    {
        setViewFlag(kIsAttached, true);
    }

    void invalidateRect(const CRect& rect) override { invalidated.push_back(rect); }
    CMessageResult notify(CBaseObject* sender, IdStringPtr message) override
    {
        notified.emplace_back(sender, message);
        return kMessageNotified;
    }
    CRect visibleSize(const CRect& rect) const override
    {
        CRect visible = rect;
        visible.bound(CRect(0, 0, 50, 50));
        return visible;
    }
    CPoint& convertFromFrame(CPoint& point) const override
    {
        point.offset(-size.left, -size.top);
        return point;
    }
    CPoint& convertToFrame(CPoint& point) const override
    {
        point.offset(size.left, size.top);
        return point;
    }

    std::vector<CRect> invalidated;
    std::vector<std::pair<CBaseObject*, IdStringPtr>> notified;
};

// Counts its idle calls and runs an optional action on each.
class IdleView : public CView
{
public:
    explicit IdleView(const CRect& size = CRect(0, 0, 10, 10)) : CView(size) {}

    void onIdle() override
    {
        ++idleCount;
        if (onIdleAction)
            onIdleAction(this);
    }

    int idleCount = 0;
    std::function<void(IdleView*)> onIdleAction;
};

} // namespace LatticeTest
