#include "lattice/core/CBitmap.h"
#include "lattice/core/CShadowViewContainer.h"
#include "lattice/platform/mac/CGBitmap.h"
#include "lattice/platform/mac/CGDrawContext.h"
#include "tests/lattice-containers/ContainerTestSupport.h"
#include "tests/support/QuartzCanvas.h"
#include "tests/support/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Lattice;
using namespace LatticeTest;

namespace {

// Fills its rectangle (aliased), or its ellipse (anti-aliased).
class FilledView : public CView
{
public:
    FilledView(const CRect& size, const CColor& color, bool ellipse = false)
    : CView(size), color(color), ellipse(ellipse) {}

    void draw(CDrawContext* context) override
    {
        context->setFillColor(color);
        if (ellipse) {
            context->setDrawMode(kAntiAliasing);
            context->drawEllipse(size, kDrawFilled);
        } else {
            context->setDrawMode(kAliasing);
            context->drawRect(size, kDrawFilled);
        }
        setDirty(false);
    }

private:
    CColor color;
    bool ellipse;
};

// A bitmap of the given size, its pixels set by `colorAt`.
CBitmap* bitmapOf(int width, int height, const std::function<CColor(int, int)>& colorAt)
{
    CBitmap* const bitmap = new CBitmap(width, height);
    CBitmapPixelAccess* const access = CBitmapPixelAccess::create(bitmap, true);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            access->setPosition(uint32(x), uint32(y));
            access->setColor(colorAt(x, y));
        }
    }
    access->release();
    return bitmap;
}

CColor pixelOf(CBitmap* bitmap, int x, int y)
{
    CBitmapPixelAccess* const access = CBitmapPixelAccess::create(bitmap, true);
    CColor color;
    access->setPosition(uint32(x), uint32(y));
    access->getColor(color);
    access->release();
    return color;
}

void blur(CBitmap* bitmap, int32 length)
{
    CBitmapPixelAccess* const access = CBitmapPixelAccess::create(bitmap, true);
    CShadowViewContainer::boxBlur(*access, length);
    access->release();
}

// The silhouette of an opaque square at 10..19 in both directions, in a 30 x 30 image.
CColor squareSilhouette(int x, int y)
{
    const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
    return inside ? CColor(0, 0, 0, 255) : CColor(0, 0, 0, 0);
}

struct AlphaAt
{
    int x;
    int y;
    uint8_t alpha;
};

// With length 4 each output averages inputs x - 1 .. x + 2, across the
// rows first and then down the columns.
const AlphaAt kSquareBlurredBy4[] = {
    {15, 15, 255}, {11, 11, 255}, {7, 15, 0},   {8, 15, 63},   {9, 15, 127},  {10, 15, 191},
    {18, 15, 191}, {19, 15, 127}, {20, 15, 63}, {21, 15, 0},   {15, 8, 63},   {15, 20, 63},
    {8, 8, 15},    {10, 10, 143}, {20, 20, 15}, {21, 21, 0},
};

} // namespace

TEST(ShadowBlur, BoxBlurOfASquareSilhouette)
{
    FakePlatformScope platform;
    CBitmap* const image = bitmapOf(30, 30, squareSilhouette);
    blur(image, 4);
    for (const AlphaAt& expected : kSquareBlurredBy4)
        EXPECT_EQ(pixelOf(image, expected.x, expected.y).alpha, expected.alpha) << expected.x << "," << expected.y;
    // The pad outside is transparent black: no light fringe anywhere.
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const CColor color = pixelOf(image, x, y);
            ASSERT_EQ(color.red | color.green | color.blue, 0) << x << "," << y;
        }
    }
    image->release();
}

TEST(ShadowBlur, LengthsThatLeaveTheImageOrOverrunIt)
{
    FakePlatformScope platform;
    const auto pattern = [](int x, int y) {
        return CColor(uint8_t(x * 20), uint8_t(y * 30), 7, uint8_t(255 - x * y * 9));
    };
    // Length 1 averages one pixel; lengths below 1 have no box and change nothing.
    for (int32 length : {1, 0, -3}) {
        CBitmap* const image = bitmapOf(5, 4, pattern);
        blur(image, length);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(pixelOf(image, x, y), pattern(x, y)) << "length " << length << " at " << x << "," << y;
        image->release();
    }

    // A box longer than the image: the priming repeats the last pixel, the rest is pad.
    CBitmap* const opaque = bitmapOf(3, 3, [](int, int) { return CColor(0, 0, 0, 255); });
    blur(opaque, 8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(pixelOf(opaque, x, y).alpha, 63) << x << "," << y;
    opaque->release();
}

// --- shadow rebuilding, through recorded drawing ----------------------------------

class ShadowContainer : public ContainerFrameTest
{
protected:
    void SetUp() override
    {
        ContainerFrameTest::SetUp();
        shadow = new CShadowViewContainer(CRect(10, 10, 60, 60));
        child = new FilledView(CRect(10, 10, 30, 30), kRedCColor);
        shadow->addView(child);
        frame->addView(shadow);
    }

    // One drawing pass of the container into a fresh recording context.
    void drawShadow(float globalAlpha = 1.f)
    {
        context.reset(new RecordingDrawContext(CRect(0, 0, 400, 300)));
        context->setGlobalAlpha(globalAlpha);
        shadow->drawRect(context.get(), shadow->viewSize());
    }

    struct ContextDeleter
    {
        void operator()(RecordingDrawContext* c) const { c->release(); }
    };

    CShadowViewContainer* shadow = nullptr;
    CView* child = nullptr;
    std::unique_ptr<RecordingDrawContext, ContextDeleter> context;
};

TEST_F(ShadowContainer, RebuildsOnlyWhenTheSilhouetteCanChange)
{
    struct Case
    {
        const char* change;
        std::function<void(CShadowViewContainer*, CView*)> apply;
        bool rebuilds;
    };
    const Case cases[] = {
        {"offset", [](CShadowViewContainer* s, CView*) { s->setShadowOffset(CPoint(2, 2)); }, false},
        {"intensity", [](CShadowViewContainer* s, CView*) { s->setShadowIntensity(0.8f); }, false},
        {"same blur size", [](CShadowViewContainer* s, CView*) { s->setShadowBlurSize(4); }, false},
        {"blur size", [](CShadowViewContainer* s, CView*) { s->setShadowBlurSize(6); }, true},
        {"moved", [](CShadowViewContainer* s, CView*) { s->setViewSize(CRect(20, 20, 70, 70)); }, false},
        {"resized", [](CShadowViewContainer* s, CView*) { s->setViewSize(CRect(10, 10, 80, 60)); }, true},
        {"child added", [](CShadowViewContainer* s, CView*) { s->addView(new CView(CRect(0, 0, 5, 5))); }, true},
        {"child added with area",
         [](CShadowViewContainer* s, CView*) {
             s->addViewWithMouseArea(new CView(CRect(0, 0, 5, 5)), CRect(0, 0, 5, 5));
         },
         true},
        {"child resized", [](CShadowViewContainer*, CView* c) { c->setViewSize(CRect(10, 10, 40, 30)); }, true},
        {"reordered",
         [](CShadowViewContainer* s, CView* c) {
             s->addView(new CView(CRect(0, 0, 5, 5)));
             s->setViewSize(s->viewSize());   // nothing
             s->changeViewZOrder(c, 1);
         },
         true},
        {"child removed", [](CShadowViewContainer* s, CView* c) { s->removeView(c, true); }, true},
    };
    for (const Case& c : cases) {
        drawShadow();
        ASSERT_FALSE(shadow->isShadowDirty()) << c.change;
        CView* const currentChild = shadow->childAt(0);
        c.apply(shadow, currentChild);
        EXPECT_EQ(shadow->isShadowDirty(), c.rebuilds) << c.change;
    }
}

TEST_F(ShadowContainer, ShadowIsDrawnAtTheIntensityTimesTheGlobalAlpha)
{
    drawShadow(0.5f);
    ASSERT_FALSE(shadow->isShadowDirty());
    CBitmap* const cached = shadow->backgroundBitmap();
    ASSERT_NE(cached, nullptr);

    // The rebuilding pass: shadow, then the rendered children over it.
    std::vector<DrawCall> bitmaps = context->callsOf(DrawCall::kDrawBitmap);
    ASSERT_EQ(bitmaps.size(), 2u);
    EXPECT_EQ(bitmaps[0].bitmap, cached);
    EXPECT_FLOAT_EQ(bitmaps[0].globalAlpha, 0.15f);
    EXPECT_EQ(bitmaps[1].rect, CRect(10, 10, 60, 60));
    EXPECT_FLOAT_EQ(bitmaps[1].alpha, 1.f);
    EXPECT_FLOAT_EQ(context->getGlobalAlpha(), 0.5f);

    // Later passes draw the cached shadow from the offset, then the children themselves.
    shadow->setShadowOffset(CPoint(-3, -2));
    drawShadow(0.5f);
    bitmaps = context->callsOf(DrawCall::kDrawBitmap);
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(bitmaps[0].bitmap, cached);
    EXPECT_EQ(bitmaps[0].sourceOffset, CPoint(-3, -2));
    EXPECT_FLOAT_EQ(bitmaps[0].globalAlpha, 0.15f);
    EXPECT_EQ(context->callsOf(DrawCall::kDrawRect).size(), 1u);   // the child
    EXPECT_FLOAT_EQ(context->getGlobalAlpha(), 0.5f);
}

TEST_F(ShadowContainer, NothingIsDrawnWhileTheShadowCannotBeBuilt)
{
    // Less than a pixel wide.
    shadow->setViewSize(CRect(10, 10, 10.5, 60));
    drawShadow();
    EXPECT_TRUE(context->calls.empty());
    EXPECT_TRUE(shadow->isShadowDirty());

    // Without a frame there is no offscreen context; the next pass in a frame tries again.
    shadow->setViewSize(CRect(10, 10, 60, 60));
    frame->removeView(shadow, false);   // handed back with the creator's reference
    drawShadow();
    EXPECT_TRUE(context->calls.empty());
    EXPECT_TRUE(shadow->isShadowDirty());
    frame->addView(shadow);
    drawShadow();
    EXPECT_FALSE(shadow->isShadowDirty());
}

TEST_F(ShadowContainer, CopyKeepsTheSettingsButNotTheOffset)
{
    shadow->setShadowOffset(CPoint(4, 4));
    shadow->setShadowIntensity(0.6f);
    shadow->setShadowBlurSize(2);
    CShadowViewContainer* const copy = static_cast<CShadowViewContainer*>(shadow->clone());
    EXPECT_EQ(copy->getShadowOffset(), CPoint(0, 0));
    EXPECT_FLOAT_EQ(copy->getShadowIntensity(), 0.6f);
    EXPECT_EQ(copy->getShadowBlurSize(), 2);
    EXPECT_TRUE(copy->isShadowDirty());
    EXPECT_EQ(copy->childCount(), 1);
    copy->release();
}

// --- real pixels through Quartz ------------------------------------------------------

namespace {

// Offscreen contexts that draw pixels: a Quartz context over a new bitmap.
class QuartzOffscreenFrame : public RecordingPlatformFrame
{
public:
    using RecordingPlatformFrame::RecordingPlatformFrame;

    COffscreenContext* createOffscreenContext(CCoord width, CCoord height) override
    {
        CGBitmap* const bitmap = new CGBitmap(CPoint(width, height));
        CGDrawContext* const context = new CGDrawContext(bitmap);
        bitmap->release();
        return context;
    }
};

IPlatformFrame* createQuartzOffscreenFrame(IPlatformFrameCallback* callback, const CRect& size, void* parent)
{
    return new QuartzOffscreenFrame(callback, size, parent);
}

class QuartzShadowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousCreator = setPlatformFrameCreator(createQuartzOffscreenFrame);
        static int nativeParent = 1;
        frame = new CFrame(CRect(0, 0, 80, 60), &nativeParent, nullptr);
        ASSERT_NE(frame->platformFrame(), nullptr);
    }
    void TearDown() override
    {
        if (frame)
            frame->close();
        setPlatformFrameCreator(previousCreator);
    }

    MacPlatformScope mac;
    PlatformFrameCreator previousCreator = nullptr;
    CFrame* frame = nullptr;
};

} // namespace

TEST_F(QuartzShadowTest, SilhouetteAndBlurFromTheRenderedChildren)
{
    // Container 40 x 40 at (10, 10); an opaque red square at 10..29 inside it.
    CShadowViewContainer* const shadow = new CShadowViewContainer(CRect(10, 10, 50, 50));
    shadow->addView(new FilledView(CRect(10, 10, 30, 30), kRedCColor));
    frame->addView(shadow);

    QuartzCanvas canvas(80, 60);
    shadow->drawRect(&canvas.context(), shadow->viewSize());
    ASSERT_FALSE(shadow->isShadowDirty());
    EXPECT_FLOAT_EQ(canvas.context().getGlobalAlpha(), 1.f);

    // The cached shadow: black, the child's alpha, blurred over 4 pixels. The
    // back end fills the pixels 10..28 of the rectangle 10..30 in both directions.
    CBitmap* const cached = shadow->backgroundBitmap();
    ASSERT_NE(cached, nullptr);
    const AlphaAt silhouette[] = {{20, 20, 255}, {8, 20, 63},  {9, 20, 127},  {10, 20, 191}, {28, 20, 127},
                                  {29, 20, 63},  {30, 20, 0},  {20, 8, 63},   {20, 9, 127},  {20, 10, 191},
                                  {20, 28, 127}, {20, 29, 63}, {20, 30, 0},   {8, 8, 15},    {7, 20, 0}};
    for (const AlphaAt& expected : silhouette) {
        const CColor color = pixelOf(cached, expected.x, expected.y);
        EXPECT_EQ(color.alpha, expected.alpha) << expected.x << "," << expected.y;
        EXPECT_EQ(color.red | color.green | color.blue, 0);
    }

    // On the canvas: the child over its shadow, the fringe at 0.3 of the shadow's alpha.
    const RGBAImage image = canvas.snapshot();
    const uint8_t* const inside = image.at(30, 30);
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(inside[1], 0);
    EXPECT_EQ(inside[3], 255);
    const uint8_t* const fringe = image.at(10 + 9, 30);
    EXPECT_NEAR(fringe[3], 0.3 * 127, 2);
    EXPECT_EQ(fringe[0], 0);
    EXPECT_EQ(image.at(10 + 2, 30)[3], 0);
}

TEST_F(QuartzShadowTest, GoldenDropShadow)
{
    CShadowViewContainer* const shadow = new CShadowViewContainer(CRect(5, 5, 75, 55));
    shadow->addView(new FilledView(CRect(8, 8, 30, 36), kRedCColor));
    shadow->addView(new FilledView(CRect(34, 10, 62, 40), kBlueCColor, true));
    shadow->setShadowIntensity(0.5f);
    shadow->setShadowBlurSize(5);
    // A source offset into the shadow: negative values move it right and down.
    shadow->setShadowOffset(CPoint(-3, -3));
    frame->addView(shadow);

    // The rebuilding pass and a later pass from the cached shadow look the same.
    const std::string golden = std::string(LATTICE_GOLDEN_DIR) + "/drop-shadow.png";
    for (const char* pass : {"rebuilding", "cached"}) {
        SCOPED_TRACE(pass);
        QuartzCanvas canvas(80, 60);
        canvas.context().setFillColor(kWhiteCColor);
        canvas.context().drawRect(CRect(0, 0, 80, 60), kDrawFilled);
        shadow->drawRect(&canvas.context(), shadow->viewSize());
        EXPECT_FALSE(shadow->isShadowDirty());
        EXPECT_TRUE(matchesGolden(canvas.snapshot(), golden, 3));
    }
}
