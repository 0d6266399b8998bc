// A list of text rows under a header, with a scrollbar when the rows do not
// fit; entries are marked and one is selected by mouse, keys and wheel.
// Every change is reported with the list itself; the tag seen by the
// listener tells what happened.
#pragma once

#include "lattice-compact/CControl.h"

#include <string>
#include <vector>

namespace Lattice {

class CFontDesc;
class CVerticalScrollbar;

class CListView : public CControl, public CControlListener
{
public:
    enum : int64_t {
        kOutlineStyle = 1,
        kRaisedHeaderStyle = 2,
    };
    // The tags a report carries in place of the list's own.
    static constexpr int64_t kScrollbarTag = 1000;
    static constexpr int64_t kHeaderOrScrollbarClickTag = 9999;
    static constexpr int64_t kDoubleClickTag = 10000;

    CListView(const CRect& size, CControlListener* listener, int64_t tag, CBitmap* background, int64_t style);
    CListView(const CListView& other);
    ~CListView() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    int64_t onKeyDown(KeyCodeRecord& key) override;
    void trackMouse(CDrawContext* context, CPoint& where, CButtonState buttons) override;
    CView* clone() const override { return new CListView(*this); }

    // Its scrollbar's reports.
    void valueChanged(CControl* control) override;

    struct Entry
    {
        bool hasText = false;
        std::string text;
        int64_t data = 0;
        bool marked = false;
        bool sameText(const Entry& other) const { return hasText && other.hasText && text == other.text; }
    };

    void addEntry(const char* text, int64_t data);
    bool removeEntry(int64_t index);
    void removeAllEntries();
    Entry* entryAt(int64_t index);
    int64_t selectedData() const;
    void updateScrollbar();
    void notifyListener();

    int64_t entryCount() const { return int64_t(entries.size()); }
    int64_t selectedIndex() const { return selected; }
    int64_t firstVisibleRow() const { return firstVisible; }
    int64_t visibleRows() const { return rowsVisible; }
    bool isScrollbarShown() const { return scrollbarShown; }
    CVerticalScrollbar* scrollbar() const { return bar; }

private:
    void adoptScrollbar();
    void clearMarks();

    int64_t style;
    CVerticalScrollbar* bar;
    std::vector<Entry> entries;
    int64_t firstVisible = 0;
    int64_t rowHeight = 13;
    int64_t selected = 0;
    int64_t rowsVisible;
    int64_t lastClick = 0;  // milliseconds
    bool scrollbarShown = false;
    bool doubleClick = false;
    // Opaque, so the rows, marks and texts are seen.
    CColor markedFill{105, 129, 155, 255};
    CColor markedText{255, 0, 0, 255};
    CColor outline{163, 255, 255, 255};
    CColor headerText{25, 49, 75, 255};
    CColor rowText{255, 213, 100, 255};
    CColor spare{255, 255, 255, 255};
    CFontDesc* rowFont;
};

} // namespace Lattice
