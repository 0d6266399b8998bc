/*
 * These tests check matchesClassName across the library's classes and clone across a few of them.
 * Each case object is asked for every name in one shared list and must accept exactly the names
 * its case lists. Package and Drag implement the two abstract interfaces with empty answers, so
 * only their class identity is tested. Each case holds one reference, which release() gives back
 * at the end.
 */
#include "lattice/core/CBitmap.h"
#include "lattice/core/CFontDesc.h"
#include "lattice/core/CGraphicsPath.h"
#include "lattice/core/CLatticeTimer.h"
#include "lattice/core/CString.h"
#include "lattice/core/CView.h"
#include "lattice/core/IPlatformFont.h"
#include "lattice/core/IPlatformFrame.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/RecordingDrawContext.h"
#include "tests/support/RecordingPlatformFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Lattice;

namespace {

struct Package : IDataPackage
{
    uint32 count() const override { return 0; }
    uint32 dataSize(uint32) const override { return 0; }
    Type dataType(uint32) const override { return kError; }
    uint32 getData(uint32, const void*&, Type&) const override { return 0; }
};

struct Drag : CDragContainer
{
    void* first(int32&, int32&) override { return nullptr; }
    void* next(int32&, int32&) override { return nullptr; }
    int32 getType(int32) const override { return kError; }
    int32 count() const override { return 0; }
};

// what labels failure output, object holds one reference, and accepted lists every name the object
// must match.
struct Case
{
    std::string what;
    CBaseObject* object;
    std::vector<const char*> accepted;
};

void release(std::vector<Case>& cases)
{
    for (Case& c : cases)
        c.object->release();
}

} // namespace

// Every class answers for itself and its bases up to "CBaseObject"; the
// platform interfaces other than the data package and the drag container,
// strings and pixel access keep the base's answer.
TEST(ClassNames, EachClassAcceptsItsOwnAndItsBasesNamesOnly)
{
    // The fake platform supplies the platform bitmaps and fonts that several cases create.
    LatticeTest::FakePlatformScope platform;
    // The pixel access is made on this bitmap, so the bitmap is released only after release(cases)
    // has released the access.
    CBitmap* const bitmap = new CBitmap(2, 2);
    std::vector<Case> cases = {
        {"base", new CBaseObject(), {"CBaseObject"}},
        {"view", new CView(CRect()), {"CView", "CBaseObject"}},
        {"timer", new CLatticeTimer(nullptr, 10), {"CLatticeTimer", "CBaseObject"}},
        {"font", new CFontDesc("Arial", 12, 0), {"CFontDesc", "CBaseObject"}},
        {"string", new CString("x"), {"CBaseObject"}},
        {"bitmap", new CBitmap(1, 1), {"CBitmap", "CBaseObject"}},
        {"nine-part bitmap", new CNinePartTiledBitmap(ResourceDescription(), {}),
         {"CNinePartTiledBitmap", "CBitmap", "CBaseObject"}},
        {"pixel access", CBitmapPixelAccess::create(bitmap), {"CBaseObject"}},
        {"draw context", new LatticeTest::RecordingDrawContext(CRect()), {"CDrawContext", "CBaseObject"}},
        {"path", new LatticeTest::RecordingGraphicsPath(), {"CGraphicsPath", "CBaseObject"}},
        {"gradient", new LatticeTest::RecordingGradient(0, 1, CColor(), CColor()), {"CGradient", "CBaseObject"}},
        {"platform bitmap", IPlatformBitmap::create(nullptr), {"CBaseObject"}},
        {"platform font", IPlatformFont::create("Arial", 12, 0), {"CBaseObject"}},
        {"platform frame", new LatticeTest::RecordingPlatformFrame(nullptr, CRect(), nullptr), {"CBaseObject"}},
        {"data package", new Package(), {"IDataPackage", "CBaseObject"}},
        {"drag container", new Drag(), {"CDragContainer", "CBaseObject"}},
    };
    // The list also holds names of classes that have no case, a lower-case spelling and a name
    // with a trailing space. So every case must match exactly and reject anything not in its own
    // list.
    const char* const allNames[] = {"CBaseObject", "CView", "CViewContainer", "CFrame", "CLatticeTimer",
                                    "CFontDesc", "CString", "CBitmap", "CNinePartTiledBitmap",
                                    "CBitmapPixelAccess", "CDrawContext", "COffscreenContext", "CGraphicsPath",
                                    "CGradient", "IPlatformBitmap", "IPlatformFont", "IPlatformFrame",
                                    "IDataPackage", "CDragContainer", "cbaseobject", "CView "};
    for (const Case& c : cases) {
        ASSERT_NE(c.object, nullptr) << c.what;
        for (const char* name : allNames) {
            // A name is expected to match only if its text appears in the case's accepted list;
            // the strings are compared by content, not by pointer.
            const bool expected = std::find_if(c.accepted.begin(), c.accepted.end(), [name](const char* a) {
                                      return std::string(a) == name;
                                  }) != c.accepted.end();
            EXPECT_EQ(c.object->matchesClassName(name), expected) << c.what << " asked for \"" << name << "\"";
        }
    }
    release(cases);
    bitmap->release();
}

// Package, Drag and CLatticeTimer clone to null. A CView clone is a new object that still matches
// CView and carries a reference the caller must release.
TEST(ClassNames, OnlyViewsClone)
{
    Package package;
    Drag drag;
    CLatticeTimer timer(nullptr, 1);
    EXPECT_EQ(package.clone(), nullptr);
    EXPECT_EQ(drag.clone(), nullptr);
    EXPECT_EQ(timer.clone(), nullptr);
    CView view(CRect(1, 2, 3, 4));
    CBaseObject* const copy = view.clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->matchesClassName("CView"));
    copy->release();
}
