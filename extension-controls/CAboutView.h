// An about picture that, while open, shows a version line and a one-line
// ticker scrolling a character at a time; centred in the frame.
#pragma once

#include "lattice-compact/CSplashScreen.h"

#include <cstddef>

namespace Lattice {

class CAboutView : public CSplashScreen
{
public:
    // A negative build selects the older version layout.
    CAboutView(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background,
               const CRect& splashRect, const CPoint& offset, const CPoint& versionPosition, int64_t version,
               int64_t build);
    CAboutView(const CAboutView& other);
    ~CAboutView() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;
    CView* clone() const override { return new CAboutView(*this); }
    // Also closes the view opened by open: it leaves the frame, and its size
    // and mouse area are the ones it had before.
    void closeSplash() override;

    void setTickerText(const char* text);
    void setTextColour(const CColor& colour) { textColour = colour; }
    // Shows the view itself as the frame's modal view; a left click on it
    // closes it again and tells the listener.
    void open();
    // Called regularly by the owner while open; steps the ticker at most
    // once per 150 ms.
    void tick();

    // The buffer takes at least 64 bytes.
    static void formatVersion(char* buffer, int64_t version, int64_t build);

    int64_t tickerPosition() const { return tickerIndex; }
    bool tickPending() const { return tickDue; }
    const CRect& tickerRect() const { return tickerArea; }
    static constexpr size_t kTickerWidth = 60;  // characters shown at once

private:
    bool isShownByOpen() const;
    // Closes the view shown by open after a click and tells the listener.
    void closeByClick();

    CRect keptMouseArea;  // while shown by open
    int64_t tickerIndex = 0;
    int64_t lastTick = 0;  // milliseconds
    int64_t version;
    int64_t build;
    CPoint versionPosition;
    CRect tickerArea;
    CColor tickerColour{23, 43, 66, 255};
    CColor textColour{255, 213, 100, 255};
    char* tickerText = nullptr;
    bool tickDue = false;
};

} // namespace Lattice
